/*
 * Refuses output files that would destroy an input or each other, or that could not be written,
 * before a command starts its work. Paths are reduced to an identity that does not depend on
 * spelling, links or redirection, and the identities are compared. Only when no conflict is found
 * are the outputs tested for permission to write. The tests create and change nothing.
 */
#include "companion/files/CommandFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "companion/files/CommandError.h"
#include "companion/files/LinkedPath.h"

namespace vardelm {

namespace {

// What a path leads to: an existing file by its device and inode, a name
// still free by its full path.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    // Several options may name one such device, for example /dev/null or a terminal, because
    // writing to it overwrites nothing.
    bool shareable = false;  // a character device
    std::string newPath;
};

FileIdentity identityOf(const struct stat& status) {
    FileIdentity identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.shareable = S_ISCHR(status.st_mode);
    return identity;
}

// Resolves the folder alone, since realpath fails for a file that does not exist yet. The result
// ends in a slash, ready for the name; a folder that cannot be resolved is returned as it was
// written.
std::string fullFolder(const std::string& path) {
    const std::string folder = folderPart(path);
    char* const real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (real == nullptr) return folder;
    std::string full = real;
    std::free(real);
    return full.back() == '/' ? full : full + "/";
}

FileIdentity identityOf(const std::string& path, const int standardDescriptor) {
    struct stat status {};
    // "-" takes the identity of the stream behind it, so standard output redirected into the data
    // file is recognised as that file. A closed stream gives an empty identity, which matches
    // nothing.
    if (path == "-") return ::fstat(standardDescriptor, &status) == 0 ? identityOf(status) : FileIdentity{};
    const std::string target = followLinks(path);
    if (::stat(target.c_str(), &status) == 0) return identityOf(status);
    FileIdentity identity;
    identity.newPath = fullFolder(target) + namePart(target);
    return identity;
}

// An existing file never equals a free name. Device and inode together also catch hard links,
// which differ in path; two free names are equal when their full paths are.
bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists != b.exists) return false;
    if (a.exists) return a.device == b.device && a.inode == b.inode && !a.shareable;
    return !a.newPath.empty() && a.newPath == b.newPath;
}

std::string named(const CommandFile& file) { return file.option + " " + file.path; }

[[noreturn]] void refuse(const CommandFile& file, const std::string& what, const int error) {
    throw CommandError{named(file) + ": " + what + std::strerror(error)};
}

// A folder, a file that may not be written, a folder without room for the
// temporary file: refused now rather than after the computation.
void checkWritable(const CommandFile& file) {
    if (file.path == "-") return;
    const std::string target = followLinks(file.path);
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) throw CommandError{named(file) + ": is a folder, not a file"};
        // AT_EACCESS tests with the effective user and group, the ones that a later open is judged
        // by.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) refuse(file, "", errno);
        // A pipe or a device needs no temporary file beside it, so its folder does not matter.
        if (!S_ISREG(status.st_mode)) return;
    } else if (errno != ENOENT) {
        refuse(file, "", errno);
    }
    const std::string folder = folderPart(target);
    // Creating a file in a folder takes both the right to write to it and the right to enter it.
    if (::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        refuse(file,
               "its folder " + (folder.empty() ? std::string("(the current one)") : folder) + " cannot be written: ",
               errno);
}

}  // namespace

void checkCommandFiles(const std::vector<CommandFile>& inputs, const std::vector<CommandFile>& outputs) {
    std::vector<std::pair<const CommandFile*, FileIdentity>> seen;
    // Inputs are not compared with each other, so the same file may be read under two options.
    for (const CommandFile& input : inputs)
        if (!input.path.empty()) seen.emplace_back(&input, identityOf(input.path, STDIN_FILENO));
    // Entries below this index are inputs, those from it on are outputs already accepted; the
    // index of a match thus decides which message is given.
    const std::size_t inputCount = seen.size();
    for (const CommandFile& output : outputs) {
        if (output.path.empty()) continue;
        const FileIdentity identity = identityOf(output.path, STDOUT_FILENO);
        for (std::size_t k = 0; k < seen.size(); ++k) {
            if (!sameFile(identity, seen[k].second)) continue;
            const std::string other = named(*seen[k].first);
            if (k < inputCount)
                throw CommandError{
                    named(output) + " names the same file as " + other + ": an output may not overwrite an input",
                    kStatusUsage};
            throw CommandError{
                named(output) + " names the same file as " + other + ": give each output a file of its own",
                kStatusUsage};
        }
        seen.emplace_back(&output, identity);
    }
    for (const CommandFile& output : outputs)
        if (!output.path.empty()) checkWritable(output);
}

}  // namespace vardelm
