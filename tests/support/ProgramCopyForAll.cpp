/*
 * Puts a copy of a program into a new folder under /tmp, opens folder and file to every user, then
 * checks that others can really get that far. A step that fails leaves its reason in whyNone, and
 * path is set only while whyNone is still empty. The destructor removes the folder, also when a
 * later step failed.
 */
#include "support/ProgramCopyForAll.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Why others cannot reach or run files in `folder`, or "" when they can.
std::string closedToOthers(const std::filesystem::path& folder) {
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        struct stat status {};
        if (::stat(at.c_str(), &status) != 0) return at.string() + ": " + std::strerror(errno);
        if ((status.st_mode & S_IXOTH) == 0) return at.string() + " may not be entered by others";
        // The parent of the root is the root itself, so without this the walk would never end.
        if (at == at.root_path()) break;
    }
    struct statvfs system {};
    if (::statvfs(folder.c_str(), &system) == 0 && (system.f_flag & ST_NOEXEC) != 0)
        return folder.string() + " lies on a file system that runs no program";
    return "";
}

}  // namespace

ProgramCopyForAll::ProgramCopyForAll(const std::string& program) {
    char name[] = "/tmp/vdpXXXXXX";
    if (::mkdtemp(name) == nullptr) {
        whyNone = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    // Set before the steps that can fail, so that the destructor finds the folder whatever happens
    // next.
    folder = name;
    std::error_code error;
    const std::filesystem::path copy = folder + "/" + std::filesystem::path(program).filename().string();
    // mkdtemp makes the folder with mode 700, which keeps others out.
    if (::chmod(folder.c_str(), 0755) != 0) {
        whyNone = folder + ": " + std::strerror(errno);
    } else if (!std::filesystem::copy_file(program, copy, error)) {
        whyNone = "copying " + program + ": " + error.message();
    } else if (::chmod(copy.c_str(), 0755) != 0) {
        whyNone = copy.string() + ": " + std::strerror(errno);
    } else {
        whyNone = closedToOthers(folder);
    }
    if (whyNone.empty()) path = copy.string();
}

ProgramCopyForAll::~ProgramCopyForAll() {
    // Empty only when mkdtemp failed, and then there is nothing to remove.
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
