#include "host/AppendFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "core/RunError.h"
#include "host/HostCalls.h"

namespace vardelm {

namespace {

constexpr unsigned char kEndOfFileMark = 26;
constexpr off_t kMarkSearchLength = 128;
constexpr int kDiskFull = 61;

bool isOpen(const AppendFile& file) { return file.file.descriptor >= 0; }

off_t seekTo(const int descriptor, const off_t offset, const int whence) {
    const off_t position = hostCalls().seek(descriptor, offset, whence);
    if (position < 0) fail(75);
    return position;
}

// Reads up to `count` bytes, fewer only when the file ends first.
std::size_t readFully(const int descriptor, unsigned char* out, const std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = hostCalls().read(descriptor, out + got, count - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(readRefusal(errno, false));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// The first byte 26 within the last 128 bytes, otherwise the end of the file.
// A disk file's length is known from its opening, and a new descriptor
// stands at offset 0, so a short file needs no move at all.
void placeAtAppendPosition(const OpenedFile& opened) {
    const int descriptor = opened.descriptor;
    off_t end = static_cast<off_t>(opened.sizeAtOpen);
    const bool moved = end < 0;
    if (moved) {
        end = hostCalls().seek(descriptor, 0, SEEK_END);
        if (end < 0) {
            if (errno == ESPIPE) return;  // a pipe has no position: it is only written to
            fail(75);
        }
    }
    if (end == 0) return;
    const off_t start = end > kMarkSearchLength ? end - kMarkSearchLength : 0;
    if (start > 0 || moved) seekTo(descriptor, start, SEEK_SET);
    unsigned char tail[kMarkSearchLength];
    const std::size_t got = readFully(descriptor, tail, static_cast<std::size_t>(end - start));
    const unsigned char* mark = std::find(tail, tail + got, kEndOfFileMark);
    const bool atEnd = mark == tail + got && got == static_cast<std::size_t>(end - start);
    if (!atEnd) seekTo(descriptor, mark == tail + got ? end : start + (mark - tail), SEEK_SET);
}

// Hands the buffer to the host. Returns 0 when all of it was taken, else the
// failure; the buffer is empty afterwards either way, since bytes the host
// refused cannot be written later.
int writeOutBuffer(AppendFile& file) {
    const char* next = file.buffer;
    std::size_t left = file.buffered;
    file.buffered = 0;
    while (left > 0) {
        const ssize_t n = hostCalls().write(file.file.descriptor, next, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return writeRefusal(errno, file.file.characterDevice);
        }
        const auto taken = static_cast<std::size_t>(n);
        // A disk file takes less than asked only when it has no more room;
        // a device may take a write in pieces.
        if (!file.file.characterDevice && taken < left) return kDiskFull;
        if (taken == 0) return 57;
        next += taken;
        left -= taken;
    }
    return 0;
}

[[noreturn]] void closeAndFail(AppendFile& file, const int number) {
    file.buffered = 0;
    closeFile(file.file);
    fail(number);
}

}  // namespace

int writeRefusal(const int hostError, const bool characterDevice) {
    if (characterDevice) return 57;
    switch (hostError) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kDiskFull;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EROFS: return 70;
        case ENOMEDIUM: return 71;
        case EMEDIUMTYPE: return 72;
        case EIO: return 57;
        default: return 75;
    }
}

AppendFile::~AppendFile() {
    if (!isOpen(*this)) return;
    writeOutBuffer(*this);
    closeFile(file);
}

void openForAppend(AppendFile& file, const std::string_view typedName) {
    close(file);
    file.file = openForAppending(typedName);
    // From here on the file is owned by `file`: a failure while looking for
    // the mark leaves it to the destructor to close.
    if (!file.file.characterDevice) placeAtAppendPosition(file.file);
}

void write(AppendFile& file, std::string_view text) {
    if (!isOpen(file)) fail(52);
    while (!text.empty()) {
        const std::size_t room = sizeof file.buffer - file.buffered;
        const std::size_t part = std::min(room, text.size());
        std::memcpy(file.buffer + file.buffered, text.data(), part);
        file.buffered += part;
        text.remove_prefix(part);
        if (file.buffered == sizeof file.buffer) {
            if (const int number = writeOutBuffer(file)) closeAndFail(file, number);
        }
    }
}

void endLine(AppendFile& file) { write(file, "\r\n"); }

void close(AppendFile& file) {
    if (!isOpen(file)) return;
    const int number = writeOutBuffer(file);
    closeFile(file.file);
    if (number != 0) fail(number);
}

}  // namespace vardelm
