#include "companion/files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "companion/files/CommandError.h"

namespace vardelm {

namespace {

[[noreturn]] void failOn(const std::string& path) { throw CommandError{path + ": " + std::strerror(errno)}; }

}  // namespace

OutputFile::~OutputFile() {
    if (descriptor >= 0 && !temporaryPath.empty()) ::close(descriptor);
    if (!committed && !temporaryPath.empty()) ::unlink(temporaryPath.c_str());
}

void openOutput(OutputFile& file, const std::string& path) {
    file.path = path;
    if (path == "-") {
        file.descriptor = STDOUT_FILENO;
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) failOn(path);
    file.temporaryPath = name.data();
    file.descriptor = descriptor;
    // mkstemp makes the file private; give it the permissions a new file
    // would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
}

void writeOutput(OutputFile& file, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(file.descriptor, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            failOn(file.path == "-" ? std::string("standard output") : file.path);
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void commitOutput(OutputFile& file) {
    if (file.temporaryPath.empty()) {
        file.committed = true;
        return;
    }
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    if (::close(descriptor) != 0) failOn(file.path);
    if (::rename(file.temporaryPath.c_str(), file.path.c_str()) != 0) failOn(file.path);
    file.committed = true;
}

void writeWholeFile(const std::string& path, std::string_view text) {
    OutputFile file;
    openOutput(file, path);
    writeOutput(file, text);
    commitOutput(file);
}

}  // namespace vardelm
