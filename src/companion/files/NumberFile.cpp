#include "companion/files/NumberFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "companion/files/CommandError.h"
#include "core/RunError.h"
#include "classic/input/ItemReader.h"
#include "text/NumberSyntax.h"

namespace vardelm {

namespace {

struct Source {
    int descriptor = -1;
    const std::string* path = nullptr;
};

std::size_t readBlock(void* context, unsigned char* block, const std::size_t capacity) {
    const Source& source = *static_cast<const Source*>(context);
    for (;;) {
        const ssize_t count = ::read(source.descriptor, block, capacity);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) throw CommandError{*source.path + ": " + std::strerror(errno)};
    }
}

struct Descriptor {
    int value = -1;
    bool owned = false;
    ~Descriptor() {
        if (owned) ::close(value);
    }
};

}  // namespace

std::vector<double> readNumberFile(const std::string& path, const std::size_t count, const std::string& needed) {
    Descriptor descriptor;
    if (path == "-") {
        descriptor.value = STDIN_FILENO;
    } else {
        descriptor.value = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor.value < 0) throw CommandError{path + ": " + std::strerror(errno)};
        descriptor.owned = true;
    }
    const std::string name = path == "-" ? std::string("standard input") : path;
    Source source{descriptor.value, &name};
    ItemStream stream;
    startStream(stream, ByteSource{readBlock, &source});
    std::vector<double> values;
    values.reserve(count);
    ItemText item;
    std::size_t position = 0;
    try {
        while (values.size() < count) {
            ++position;
            readItem(stream, item);
            values.push_back(scanNumber(item.text()).value);
        }
        // Whatever follows must be nothing but separators.
        std::size_t extra = 0;
        try {
            for (;;) {
                ++position;
                readItem(stream, item);
                ++extra;
            }
        } catch (const RunError& error) {
            if (error.number != 62) throw;
        }
        if (extra > 0)
            throw CommandError{name + " holds " + std::to_string(count + extra) + " values where " + needed +
                               " are needed"};
    } catch (const RunError& error) {
        if (error.number == 62)
            throw CommandError{name + " holds " + std::to_string(values.size()) + " values where " + needed +
                               " are needed"};
        throw CommandError{name + ": value " + std::to_string(position) + ": " +
                           std::string(failureMessage(error.number))};
    }
    return values;
}

}  // namespace vardelm
