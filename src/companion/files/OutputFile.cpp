#include "companion/files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "companion/files/CommandError.h"
#include "companion/files/LinkedPath.h"

namespace vardelm {

namespace {

[[noreturn]] void failOn(const std::string& path, const int error) {
    std::string message = path + ": " + std::strerror(error);
    if (error == EFBIG) message += " (beyond the largest file this process may write)";
    throw CommandError{message};
}

std::string shownName(const OutputFile& file) { return file.path == "-" ? "standard output" : file.path; }

// ".NAME.XXXXXX" in the target's folder, NAME cut so that the whole fits
// the longest name a folder entry may have.
std::string temporaryName(const std::string& target, const std::string& suffix) {
    const std::string name = namePart(target);
    const std::size_t room = NAME_MAX - 2 - suffix.size();
    return folderPart(target) + "." + name.substr(0, room) + "." + suffix;
}

std::string randomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::random_device device;
    std::string suffix(6, 'a');
    for (char& c : suffix) c = kLetters[device() % (sizeof kLetters - 1)];
    return suffix;
}

std::string folderToOpen(const std::string& target) {
    const std::string folder = folderPart(target);
    return folder.empty() ? std::string(".") : folder;
}

// The target's mode, and its owner and group when this process may give
// them, onto the new file.
void takeOverAttributes(const int descriptor, const struct stat& replaced) {
    if (::geteuid() == 0) (void)!::fchown(descriptor, replaced.st_uid, replaced.st_gid);
    (void)!::fchmod(descriptor, replaced.st_mode & 07777);
}

// Gives the unnamed temporary a name in the target's folder: the target's
// own when nothing holds it yet, otherwise a temporary one that is then
// renamed over the target.
void linkInPlace(OutputFile& file) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.descriptor);
    const auto linkAs = [&](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    };
    if (linkAs(file.target) == 0) return;
    if (errno != EEXIST) failOn(file.path, errno);
    for (int attempt = 0;; ++attempt) {
        const std::string name = temporaryName(file.target, randomSuffix());
        if (linkAs(name) == 0) {
            file.temporaryPath = name;
            break;
        }
        if (errno != EEXIST || attempt == 100) failOn(file.path, errno);
    }
    if (::rename(file.temporaryPath.c_str(), file.target.c_str()) != 0) failOn(file.path, errno);
    file.temporaryPath.clear();
}

}  // namespace

OutputFile::~OutputFile() {
    if (descriptor >= 0 && descriptor != STDOUT_FILENO) ::close(descriptor);
    if (!committed && !temporaryPath.empty()) ::unlink(temporaryPath.c_str());
}

void openOutput(OutputFile& file, const std::string& path) {
    file.path = path;
    if (path == "-") {
        file.descriptor = STDOUT_FILENO;
        file.direct = true;
        return;
    }
    file.target = followLinks(path);
    struct stat status {};
    const bool exists = ::stat(file.target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) throw CommandError{path + ": is a folder"};
    if (exists && !S_ISREG(status.st_mode)) {
        // A named pipe waits here for its reader.
        const int descriptor = ::open(file.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0 && errno == EINTR)
            throw CommandError{path + ": interrupted while waiting for a reader", kStatusInterrupted};
        if (descriptor < 0) failOn(path, errno);
        file.descriptor = descriptor;
        file.direct = true;
        return;
    }
    // Renaming needs only the folder's permission: a file the process may
    // not write is not replaced either.
    if (exists && ::faccessat(AT_FDCWD, file.target.c_str(), W_OK, AT_EACCESS) != 0) failOn(path, errno);
    // An unnamed file is linked in through /proc, so it needs that too.
    int descriptor = -1;
    int refusal = EOPNOTSUPP;
    if (::access("/proc/self/fd", X_OK) == 0) {
        descriptor = ::open(folderToOpen(file.target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (descriptor < 0) refusal = errno;
    }
    if (descriptor >= 0) {
        file.unnamed = true;
    } else if (refusal == EACCES || refusal == EROFS || refusal == ENOENT || refusal == ENOTDIR || refusal == ENOSPC ||
               refusal == EDQUOT) {
        failOn(path, refusal);
    } else {
        // A file system without unnamed files: a named temporary, which a
        // kill leaves behind.
        const std::string pattern = temporaryName(file.target, "XXXXXX");
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        descriptor = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor < 0) failOn(path, errno);
        file.temporaryPath = name.data();
        // mkstemp makes the file private; give it the permissions a new
        // file would get.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(descriptor, 0666 & ~mask);
    }
    file.descriptor = descriptor;
    if (exists) takeOverAttributes(descriptor, status);
}

void writeOutput(OutputFile& file, std::string_view text) {
    const std::size_t size = text.size();
    while (!text.empty()) {
        const ssize_t n = ::write(file.descriptor, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            failOn(shownName(file), errno);
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // A large piece of a file that is committed later starts on its way to
    // the disk now, without waiting for it, so that the commit waits less;
    // where the system cannot, the commit does it all.
    constexpr std::size_t kStartsWriting = std::size_t{256} << 10;
    if (!file.direct && size >= kStartsWriting) ::sync_file_range(file.descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)size;
#endif
}

void commitOutput(OutputFile& file) {
    if (file.committed) return;
    if (file.direct) {
        file.committed = true;
        if (file.descriptor == STDOUT_FILENO) return;
        const int descriptor = file.descriptor;
        file.descriptor = -1;
        if (::close(descriptor) != 0) failOn(file.path, errno);
        return;
    }
    // The text reaches the disk before its name does, so that a crash leaves
    // the old file or the new one, never an empty one.
    if (::fsync(file.descriptor) != 0 && errno != EINVAL) failOn(file.path, errno);
    if (file.unnamed) {
        linkInPlace(file);
    } else if (::rename(file.temporaryPath.c_str(), file.target.c_str()) != 0) {
        failOn(file.path, errno);
    }
    file.temporaryPath.clear();
    file.committed = true;
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    if (::close(descriptor) != 0) failOn(file.path, errno);
}

void writeWholeFile(const std::string& path, std::string_view text) {
    OutputFile file;
    openOutput(file, path);
    writeOutput(file, text);
    commitOutput(file);
}

}  // namespace vardelm
