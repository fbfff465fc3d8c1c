// Opening a file by the name the user typed, once HostPaths.cpp has found
// its host path (how names map onto the host is told there):
// - A named pipe to be appended to is opened for writing only: the open
//   waits for a reader.
// - "KYBD:" reads from the terminal, /dev/tty. "COM1:" and "COM2:" use
//   /dev/ttyS0 and /dev/ttyS1 as the host has them set up (settings after the
//   colon are ignored); a port that is missing or cannot be opened fails with
//   68 "Device unavailable", and so does "KYBD:" without a terminal.
// - A lock that another process holds on the file is a sharing conflict, 70
//   "Permission denied": a flock(2) lock, or a POSIX record lock that the host
//   reports for the whole file. Reading asks for a shared flock, appending for
//   an exclusive one; each is held until the file is closed. Runs of this
//   program appending to the same file wait for each other (a record lock on
//   one byte far beyond the data, taken before the flock), and the file's
//   length is taken once the lock is granted.
// - The host's refusals of an open: a missing folder 76; a missing file 53
//   when reading; a folder named as a file, or any other refusal of access,
//   75; a read-only file system 70 (write-protected); no free file handle 53
//   when reading, 67 when appending; a folder with no room for another entry
//   (ENOSPC, EDQUOT) 67; a medium missing 71, of the wrong type 72; an I/O
//   error of the disk 57. A refused read is 57 on a character device and, on
//   a disk file, 70 for a lock (EAGAIN), 71, 72 and 57 as above, 75 otherwise.
#include "host/HostFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <limits>

#include "core/RunError.h"
#include "host/DeferredTermination.h"
#include "host/FileNames.h"
#include "host/HostCalls.h"
#include "host/HostFailureSites.h"
#include "host/HostPaths.h"

namespace vardelm {

namespace {

// --- The host's answers ----------------------------------------------------

int openRefusal(const int error, const FileMode mode) {
    const bool reading = mode == FileMode::Reading;
    switch (error) {
        case ENOTDIR: return 76;
        case ENOENT: return reading ? 53 : 76;
        case EACCES:
        case EPERM:
        case EISDIR: return 75;
        case EROFS:
        case ETXTBSY:
        case EAGAIN: return 70;
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK: return 70;
#endif
        case EMFILE:
        case ENFILE: return reading ? 53 : 67;
        case ENOSPC:
        case EDQUOT: return reading ? 53 : 67;
        case ENOMEDIUM: return 71;
        case EMEDIUMTYPE: return 72;
        case EIO: return 57;
        default: return reading ? 53 : 75;
    }
}

int openRetrying(const char* path, const int flags, const mode_t mode) {
    for (;;) {
        const int descriptor = hostCalls().open(path, flags, mode);
        if (descriptor >= 0 || errno != EINTR) return descriptor;
    }
}

[[noreturn]] void closeAndFail(const int descriptor, const int number) {
    hostCalls().close(descriptor);
    fail(number, kSiteClosedAfterOpening);
}

// Runs of this program that append to one file take turns: each waits for a
// write lock on one byte far beyond any data (a claim no other program makes)
// before it asks for the file's own lock. Another program's lock that covers
// that byte (a record lock over the whole file) is a lock conflict, 70, and is
// not waited for. The turn is held, as the other locks are, until the file is
// closed. Returns 0 once the turn is taken, else the failure.
int awaitAppendingTurn(const int descriptor) {
    struct flock turn {};
    turn.l_type = F_WRLCK;
    turn.l_whence = SEEK_SET;
    turn.l_start = std::numeric_limits<off_t>::max() - 1;
    turn.l_len = 1;
    for (;;) {
        if (::fcntl(descriptor, F_OFD_SETLK, &turn) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EACCES) return 75;
        struct flock holder = turn;
        if (::fcntl(descriptor, F_OFD_GETLK, &holder) != 0) {
            if (errno == EINTR) continue;
            return 75;
        }
        if (holder.l_type == F_UNLCK) continue;  // given up meanwhile
        if (holder.l_start != turn.l_start || holder.l_len != turn.l_len) return 70;
        const TerminationEndsWait wait;
        if (::fcntl(descriptor, F_OFD_SETLKW, &turn) == 0) return 0;
        if (errno != EINTR) return 75;
    }
}

bool lockedElsewhere(const int descriptor, const FileMode mode) {
    const int claim = mode == FileMode::Reading ? LOCK_SH : LOCK_EX;
    if (hostCalls().lock(descriptor, claim | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    struct flock probe {};
    probe.l_type = mode == FileMode::Reading ? F_RDLCK : F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(descriptor, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

OpenedFile openDevice(const Device device, const FileMode mode) {
    if (const int refusal = deviceRefusal(device, mode)) fail(refusal, kSiteDeviceRefused);
    const char* path = device == Device::Keyboard      ? "/dev/tty"
                       : device == Device::SerialPort1 ? "/dev/ttyS0"
                                                       : "/dev/ttyS1";
    const int access = mode == FileMode::Reading ? O_RDONLY : O_WRONLY;
    // A serial line without carrier would hold the open forever.
    const int descriptor = openRetrying(path, access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
    if (descriptor < 0) fail(68, kSiteDeviceUnavailable);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    return OpenedFile{descriptor, true, -1, device == Device::Keyboard};
}

// A named pipe is opened for writing only, as a shell's redirection opens
// it: the open waits for a reader, and a pipe that this program could read
// itself would swallow every line.
OpenedFile openPipeForAppending(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    int descriptor = openRetrying(path.c_str(), kFlags | O_NONBLOCK, 0);  // fails at once without a reader
    if (descriptor < 0 && errno == ENXIO) {
        const TerminationEndsWait wait;
        descriptor = openRetrying(path.c_str(), kFlags, 0);
    }
    if (descriptor < 0) fail(openRefusal(errno, FileMode::Appending), kSitePipeRefused);
    return OpenedFile{descriptor, false, -1};
}

constexpr int kReadingFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;

// Appending writes at the end the host finds at each write, so that a
// process appending without a lock is not written over; a file whose
// end-of-file mark takes the new text is switched to placed writes.
constexpr int kAppendingFlags = O_RDWR | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC;

// The kind and the length of an open file in `status` (its other members
// are left as they were); false when the host cannot tell. Only these two
// are asked for: where the host keeps fine time stamps, a look at a file's
// times makes it stamp the file's next change anew, which costs a write of
// its inode at every append.
bool lookAtOpenFile(const int descriptor, struct stat& status) {
    struct statx look {};
    constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE;
    if (::statx(descriptor, "", AT_EMPTY_PATH, kWanted, &look) == 0 && (look.stx_mask & kWanted) == kWanted) {
        status.st_mode = look.stx_mode;
        status.st_size = static_cast<off_t>(look.stx_size);
        return true;
    }
    return ::fstat(descriptor, &status) == 0;
}

// The kinds of file, the locks and the length of a file just opened.
OpenedFile finishOpening(const int descriptor, const FileMode mode) {
    struct stat status {};
    if (!lookAtOpenFile(descriptor, status)) closeAndFail(descriptor, 57);
    if (S_ISDIR(status.st_mode)) closeAndFail(descriptor, 75);
    OpenedFile file{descriptor, S_ISCHR(status.st_mode), -1};
    if (!S_ISREG(status.st_mode)) return file;
    if (mode == FileMode::Appending) {
        if (const int refusal = awaitAppendingTurn(descriptor)) closeAndFail(descriptor, refusal);
    }
    if (lockedElsewhere(descriptor, mode)) closeAndFail(descriptor, 70);
    // The length is taken under the lock: a run that appended while this one
    // waited has moved the end.
    if (mode == FileMode::Appending && !lookAtOpenFile(descriptor, status)) closeAndFail(descriptor, 57);
    file.sizeAtOpen = status.st_size;
    return file;
}

void giveUpAppendingClaims(const int descriptor) {
    hostCalls().lock(descriptor, LOCK_UN);
    struct flock turn {};
    turn.l_type = F_UNLCK;
    turn.l_whence = SEEK_SET;
    turn.l_start = std::numeric_limits<off_t>::max() - 1;
    turn.l_len = 1;
    ::fcntl(descriptor, F_OFD_SETLK, &turn);
}

// A disk file to append to, as its name showed it (or a file created by the
// open): the turn and the locks are taken first and one look at the file
// follows, which gives its kind and its length under the lock together, as
// finishOpening's two looks do. A file that turns out to be of another kind
// after all (replaced between the look at its name and the open) gives the
// claims up again and is used as finishOpening uses that kind, its refusals
// of the claims not counting.
OpenedFile finishOpeningNamedDiskFile(const int descriptor) {
    const int refusal = awaitAppendingTurn(descriptor);
    const bool lockedByOthers = refusal == 0 && lockedElsewhere(descriptor, FileMode::Appending);
    struct stat status {};
    if (!lookAtOpenFile(descriptor, status)) closeAndFail(descriptor, 57);
    if (S_ISREG(status.st_mode)) {
        if (refusal != 0) closeAndFail(descriptor, refusal);
        if (lockedByOthers) closeAndFail(descriptor, 70);
        return OpenedFile{descriptor, false, status.st_size};
    }
    giveUpAppendingClaims(descriptor);
    return OpenedFile{descriptor, S_ISCHR(status.st_mode), -1};
}

// `named`: what the host said of the path just before, when it was asked.
OpenedFile openHostPath(const std::string& path, const FileMode mode, const struct stat* named = nullptr) {
    struct stat status {};
    if (mode == FileMode::Appending) {
        if (named == nullptr && ::stat(path.c_str(), &status) == 0) named = &status;
        if (named != nullptr && S_ISFIFO(named->st_mode)) return openPipeForAppending(path);
    }
    const int descriptor =
        openRetrying(path.c_str(), mode == FileMode::Reading ? kReadingFlags : kAppendingFlags, 0666);
    if (descriptor < 0) fail(openRefusal(errno, mode), kSiteOpenRefused);
    if (mode == FileMode::Appending && (named == nullptr || S_ISREG(named->st_mode)))
        return finishOpeningNamedDiskFile(descriptor);
    return finishOpening(descriptor, mode);
}

OpenedFile openByTheRules(const std::string_view typedName, const FileMode mode) {
    const HostPath host = hostPathByTheRules(typedName);
    return openHostPath(host.path, mode, host.found ? &host.status : nullptr);
}

// A name whose last opening for appending gave a disk file is opened again
// as one at once, without the look at the path first: an open that finds no
// file creates none and takes the way of a name not looked at yet, and a
// path that opens as something else now is closed again and taken that way
// too, so that only a disk file is ever claimed this way. The look exists for
// named pipes, which must not be opened for reading and writing; a name that
// was a pipe when last opened is looked at every time. Opened this way, the
// file's access time is left as it is where the host allows (the run's own
// look for the end-of-file mark is no access of the file's data, and the
// host would otherwise record each one).
//
// A name typed again whose typed path was kept. Appending looks at the path
// first, as the full way does. Reading opens it at once, which finds it as a
// look would. When that open is refused, the failure is the one the full way
// meets: it would find the path (when a look finds it now) and open it, or
// search the levels and open what it finds, which is this same path when
// nothing else matches; only another path is opened anew, so that no path
// is opened twice.
OpenedFile openTypedAgain(const std::string_view typedName, TypedAgain& kept, const FileMode mode) {
    const std::string typedPath = kept.typedPath;
    struct stat named {};
    if (mode == FileMode::Appending) {
        if (kept.appendedAsDiskFile) {
            const int flags = (kAppendingFlags & ~O_CREAT) | (kept.accessTimeRefused ? 0 : O_NOATIME);
            const int descriptor = openRetrying(typedPath.c_str(), flags, 0);
            if (descriptor < 0 && errno == EPERM) kept.accessTimeRefused = true;
            if (descriptor >= 0) {
                OpenedFile file = finishOpeningNamedDiskFile(descriptor);
                if (file.sizeAtOpen >= 0) return file;
                closeFile(file);
            }
        }
        if (::stat(typedPath.c_str(), &named) == 0) return openHostPath(typedPath, mode, &named);
        return openByTheRules(typedName, mode);
    }
    const int descriptor = openRetrying(typedPath.c_str(), kReadingFlags, 0);
    if (descriptor >= 0) return finishOpening(descriptor, mode);
    const int refusal = errno;
    if (::stat(typedPath.c_str(), &named) == 0) fail(openRefusal(refusal, mode), kSiteOpenedAgainRefused);
    const HostPath host = hostPathByTheRules(typedName);
    if (host.path == typedPath) fail(openRefusal(refusal, mode), kSiteOpenedAgainNotFound);
    return openHostPath(host.path, mode);
}

OpenedFile openFile(std::string_view typedName, const FileMode mode) {
    if (typedName.empty()) fail(52, kSiteNoName);
    if (const std::optional<Device> device = deviceNamed(typedName)) return openDevice(*device, mode);
    TypedAgain* const kept = keptTypedPath(typedName);
    OpenedFile file = kept != nullptr ? openTypedAgain(typedName, *kept, mode) : openByTheRules(typedName, mode);
    if (mode == FileMode::Appending) noteAppendingOpen(typedName, file.sizeAtOpen >= 0);
    return file;
}

}  // namespace

OpenedFile openForReading(std::string_view typedName) { return openFile(typedName, FileMode::Reading); }

OpenedFile openForAppending(std::string_view typedName) { return openFile(typedName, FileMode::Appending); }

OpenedFile claimForAppending(const int descriptor) { return finishOpeningNamedDiskFile(descriptor); }

int appendingRefusal(const int hostError) { return openRefusal(hostError, FileMode::Appending); }

void closeFile(OpenedFile& file) {
    if (file.descriptor < 0) return;
    hostCalls().close(file.descriptor);
    file = OpenedFile{};
}

int readRefusal(const int hostError, const bool characterDevice) {
    if (characterDevice) return 57;
    switch (hostError) {
        case EAGAIN: return 70;
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK: return 70;
#endif
        case ENOMEDIUM: return 71;
        case EMEDIUMTYPE: return 72;
        case EIO: return 57;
        default: return 75;
    }
}

}  // namespace vardelm
