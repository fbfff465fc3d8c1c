#include "host/AppendFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/RunError.h"
#include "host/DeferredTermination.h"
#include "host/HostCalls.h"

namespace vardelm {

namespace {

constexpr unsigned char kEndOfFileMark = 26;
constexpr off_t kMarkSearchLength = 128;
constexpr int kDiskFull = 61;
constexpr std::size_t kDevicePiece = 512;

bool isOpen(const AppendFile& file) { return file.file.descriptor >= 0; }

bool isDiskFile(const AppendFile& file) { return file.position >= 0; }

off_t seekTo(const int descriptor, const off_t offset, const int whence) {
    const off_t position = hostCalls().seek(descriptor, offset, whence);
    if (position < 0) fail(75);
    return position;
}

// Reads up to `count` bytes from `offset` on, fewer only when the file ends
// first.
std::size_t readFullyAt(const int descriptor, unsigned char* out, const std::size_t count, const off_t offset) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = hostCalls().readAt(descriptor, out + got, count - got, offset + static_cast<off_t>(got));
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
// The file was opened to write at its end; only a mark needs placed writes.
void findAppendPosition(AppendFile& file) {
    const int descriptor = file.file.descriptor;
    const auto end = static_cast<off_t>(file.file.sizeAtOpen);
    file.position = end;
    file.lengthBefore = end;
    if (end == 0) return;
    const off_t start = end > kMarkSearchLength ? end - kMarkSearchLength : 0;
    unsigned char tail[kMarkSearchLength];
    const std::size_t got = readFullyAt(descriptor, tail, static_cast<std::size_t>(end - start), start);
    const unsigned char* mark = std::find(tail, tail + got, kEndOfFileMark);
    if (mark == tail + got) {
        // A last line that an earlier run left cut stays a line of its own.
        if (got > 0 && tail[got - 1] != '\n') file.text = "\r\n";
        return;
    }
    file.position = start + (mark - tail);
    file.overwritten.assign(reinterpret_cast<const char*>(mark), static_cast<std::size_t>(tail + got - mark));
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_APPEND) != 0) fail(75);
    seekTo(descriptor, static_cast<off_t>(file.position), SEEK_SET);
}

// A pipe or a device that takes no more for now: a termination signal ends
// the wait, and the process, at once.
void awaitRoom(const int descriptor) {
    const TerminationEndsWait wait;
    struct pollfd request {
        descriptor, POLLOUT, 0
    };
    ::poll(&request, 1, -1);
}

// Hands the gathered text to the host: to a disk file in one write, to a
// pipe or a device (which take a write in pieces anyway) in blocks of 512
// bytes. Returns 0 when all of it was taken, else the failure.
int writeOut(const AppendFile& file) {
    const char* next = file.text.data();
    std::size_t left = file.text.size();
    while (left > 0) {
        const std::size_t asked = isDiskFile(file) ? left : std::min(left, kDevicePiece);
        const ssize_t n = hostCalls().write(file.file.descriptor, next, asked);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (!isDiskFile(file) && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                awaitRoom(file.file.descriptor);
                continue;
            }
            return writeRefusal(errno, file.file.characterDevice);
        }
        const auto taken = static_cast<std::size_t>(n);
        // A disk file takes less than asked only when it has no more room;
        // a device or a pipe may take a write in pieces.
        if (isDiskFile(file) && taken < asked) return kDiskFull;
        if (taken == 0) return 57;
        next += taken;
        left -= taken;
    }
    return 0;
}

// The disk file as it was found: its length, and the bytes from the append
// position on that the new text overwrote. A pipe or a device keeps what it
// took.
void takeBack(const AppendFile& file) {
    if (!isDiskFile(file)) return;
    const int descriptor = file.file.descriptor;
    if (hostCalls().truncate(descriptor, static_cast<off_t>(file.lengthBefore)) != 0) return;
    if (file.overwritten.empty()) return;
    if (hostCalls().seek(descriptor, static_cast<off_t>(file.position), SEEK_SET) < 0) return;
    for (std::string_view rest = file.overwritten; !rest.empty();) {
        const ssize_t n = hostCalls().write(descriptor, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

void forget(AppendFile& file) {
    // The file's lock goes before the turn, which the host gives up at
    // closing: the run that takes the turn next finds the file unlocked.
    if (isDiskFile(file)) hostCalls().lock(file.file.descriptor, LOCK_UN);
    closeFile(file.file);
    file.text.clear();
    file.overwritten.clear();
    file.position = -1;
    file.lengthBefore = -1;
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
    if (isOpen(*this)) forget(*this);
}

void openForAppend(AppendFile& file, const std::string_view typedName) {
    close(file);
    file.file = openForAppending(typedName);
    // From here on the file is owned by `file`: a failure while looking for
    // the mark leaves it to the destructor to close.
    if (file.file.sizeAtOpen >= 0) {
        findAppendPosition(file);
    } else {
        // Writes to a pipe or a device that cannot proceed wait in `awaitRoom`.
        const int flags = ::fcntl(file.file.descriptor, F_GETFL);
        if (flags >= 0) ::fcntl(file.file.descriptor, F_SETFL, flags | O_NONBLOCK);
    }
}

void openClaimedForAppend(AppendFile& file, const OpenedFile& opened) {
    close(file);
    file.file = opened;
    if (file.file.sizeAtOpen >= 0) findAppendPosition(file);
}

void write(AppendFile& file, const std::string_view text) {
    if (!isOpen(file)) fail(52);
    file.text += text;
}

void endLine(AppendFile& file) { write(file, "\r\n"); }

void close(AppendFile& file) {
    if (!isOpen(file)) return;
    const int number = writeOut(file);
    if (number != 0) takeBack(file);
    forget(file);
    if (number != 0) fail(number);
}

}  // namespace vardelm
