/*
 * Splits paths at their last slash and follows a path link by link with lstat and readlink until
 * it reaches something that is no link.
 */
#include "companion/files/LinkedPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "companion/files/CommandError.h"

namespace vardelm {

std::string folderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string namePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string followLinks(const std::string& path) {
    // As many links as the system itself follows in one path.
    constexpr int kMostLinks = 40;
    std::string current = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat status {};
        // A name that does not exist ends the walk too, so a link to a file not yet made gives
        // that file's path.
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return current;
        const std::string next(target.data(), static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder: "a/b" linking to "c" gives "a/c".
        current = next.front() == '/' ? next : folderPart(current) + next;
    }
    throw CommandError{path + ": too many levels of symbolic links"};
}

}  // namespace vardelm
