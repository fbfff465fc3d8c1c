// Shared pieces of the input tests: a short temporary folder on the host and
// a way to make the host's calls fail for the length of one test.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/HostCalls.h"

using namespace vardelm;

// A fresh folder under /tmp, removed with everything in it at the end. Its
// path stays short because full names are limited to 129 characters.
struct TempFolder {
    std::string path;

    TempFolder() {
        char pattern[] = "/tmp/vdXXXXXX";
        const char* made = ::mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(std::string_view name) const { return path + "/" + std::string(name); }

    void write(std::string_view name, std::string_view bytes) const {
        const int descriptor = ::open((*this / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (descriptor < 0) return;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
            if (count <= 0) break;
            done += static_cast<std::size_t>(count);
        }
        ::close(descriptor);
    }

    void makeFolder(std::string_view name) const { std::filesystem::create_directory(*this / name); }
};

// Restores the host's own calls when the test ends, whatever it replaced.
struct HostCallsRestorer {
    HostCallsRestorer() = default;
    ~HostCallsRestorer() { hostCalls() = realHostCalls(); }
    HostCallsRestorer(const HostCallsRestorer&) = delete;
    HostCallsRestorer& operator=(const HostCallsRestorer&) = delete;
};
