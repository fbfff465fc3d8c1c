/*
 * Gathers all the bytes of a path, or of standard input, into one string by POSIX calls, and turns
 * a failed open or read into a CommandError that names the path.
 */
#include "companion/files/TextFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "companion/files/CommandError.h"

namespace vardelm {

std::string readWholeFile(const std::string& path) {
    const bool standardInput = path == "-";
    const int descriptor = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw CommandError{path + ": " + std::strerror(errno)};
    std::string text;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(descriptor, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Closing may overwrite errno, so the read's error is kept first.
            const int error = errno;
            if (!standardInput) ::close(descriptor);
            throw CommandError{path + ": " + std::strerror(error)};
        }
        // Zero bytes mean the end; a shorter read than asked for does not.
        if (n == 0) break;
        text.append(block, static_cast<std::size_t>(n));
    }
    if (!standardInput) ::close(descriptor);
    return text;
}

}  // namespace vardelm
