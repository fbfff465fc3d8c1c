// How full names map onto this host
// ---------------------------------
// - The host has one drive, C:, whose top folder is the host's root "/". A
//   name with any other drive letter fails with 68 "Device unavailable".
// - The current folder of drive C is the process's current directory, its
//   levels as the host has them, whatever their characters and length: a
//   relative name is looked up from that folder, and only what was typed is
//   held to the name rules and the limit of 129 characters. When the host
//   cannot tell its current directory (it was removed), a name that needs it
//   fails with 76 "Path not found".
// - Names are in the screen's character set; the host's names are UTF-8.
//   Bytes 0x80 to 0xFF of a name stand for their screen glyphs.
// - Each level of a full name is matched against the entries of its folder
//   without regard to case (only a to z have two cases). Of the entries that
//   match, the one spelled exactly as typed is taken first, then the one
//   spelled in capitals, and otherwise the first in byte order of the host's
//   names. A level on the way to the file matches folders only. An empty
//   level ("A\\B") matches nothing.
// - A level on the way that matches nothing fails with 76 "Path not found"
//   (75 "Path/File access error" when the host refuses to look into the
//   folder above it). A file that matches nothing keeps the name as typed in
//   its 8 + 3 form: reading it fails with 53 "File not found", appending
//   creates it under that name, letters in the case the user typed them.
#include "host/HostPaths.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/RunError.h"
#include "host/FileNames.h"
#include "host/HostFailureSites.h"
#include "text/CodePage437.h"
#include "text/Utf8.h"

namespace vardelm {

namespace {

// --- Names between the screen's character set and the host's UTF-8 -------

std::string hostNameOf(std::string_view systemName) {
    std::string name;
    for (const char c : systemName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            name += c;
        else
            name += glyphUtf8(byte);
    }
    return name;
}

// Nothing when the host's name holds a character the screen cannot show or
// is not valid UTF-8.
std::optional<std::string> systemNameOf(std::string_view hostName) {
    const std::optional<std::u32string> codePoints = decodeUtf8Text(hostName);
    if (!codePoints) return std::nullopt;
    std::string name;
    for (const char32_t codePoint : *codePoints) {
        if (codePoint < 0x80) {
            name += static_cast<char>(codePoint);
            continue;
        }
        const std::optional<unsigned char> byte = byteForCodePoint(codePoint);
        if (!byte) return std::nullopt;
        name += static_cast<char>(*byte);
    }
    return name;
}

std::string capitals(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// --- Finding the host's entry for each level ------------------------------

struct Lookup {
    std::optional<std::string> entry;  // the host's name of the matching entry
    bool refused = false;              // the folder may not be looked into
};

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

Lookup findEntry(const std::string& folder, const std::string& text, const std::string& spelling,
                 const bool foldersOnly) {
    Lookup lookup;
    if (text.empty()) return lookup;
    for (const std::string& candidate : {hostNameOf(spelling), hostNameOf(text)}) {
        const std::string path = folder + candidate;
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0) {
            if (!foldersOnly || S_ISDIR(status.st_mode)) {
                lookup.entry = candidate;
                return lookup;
            }
        } else if (errno == EACCES) {
            lookup.refused = true;
        }
    }
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        if (errno == EACCES) lookup.refused = true;
        return lookup;
    }
    while (const dirent* item = ::readdir(listing)) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        if (lookup.entry && name >= *lookup.entry) continue;
        const std::optional<std::string> systemName = systemNameOf(name);
        if (!systemName || capitals(*systemName) != text) continue;
        if (foldersOnly && !isFolder(folder + std::string(name))) continue;
        lookup.entry = std::string(name);
    }
    ::closedir(listing);
    return lookup;
}

// Where the host path of a name begins, and the first level that follows
// it: a name from the current folder is reached from there (climbing as many
// folders as ".." took away), since the folder's path may be longer than the
// host takes or spelled in bytes of any kind; any other name from the top.
struct PathStart {
    std::string path;
    std::size_t firstLevel = 0;
};

PathStart pathStartOf(const FullName& name) {
    if (name.hostLevels == 0) return {"/", 0};
    PathStart start{"./", name.hostLevels};
    for (std::size_t up = name.hostLevels; up < name.currentFolderLevels; ++up) start.path += "../";
    return start;
}

// The path of the spellings as typed; nothing when the name is not on the
// host's drive or ends at a folder.
std::optional<std::string> typedPathOf(const FullName& name) {
    if (name.drive != kHostDrive) return std::nullopt;
    const PathStart start = pathStartOf(name);
    std::string path = start.path;
    for (std::size_t i = start.firstLevel; i < name.spellings.size(); ++i) {
        if (name.spellings[i].empty()) return std::nullopt;
        if (i > start.firstLevel && path.back() != '/') path += '/';
        path += hostNameOf(name.spellings[i]);
    }
    return path;
}

// The host path of a full name. The path of the spellings as typed is
// taken when every level of it exists so: the level-by-level search would
// take exactly these entries (it prefers the typed spelling), so one look at
// the whole path spares it.
HostPath hostPathOf(const FullName& name) {
    HostPath typed;
    if (const std::optional<std::string> path = typedPathOf(name)) {
        typed.path = *path;
        typed.found = ::stat(path->c_str(), &typed.status) == 0;
        if (typed.found) return typed;
    }
    if (name.drive != kHostDrive) fail(68, kSiteOtherDrive);
    const PathStart start = pathStartOf(name);
    std::string path = start.path;
    const std::size_t last = name.levels.size() - 1;
    for (std::size_t i = start.firstLevel; i < last; ++i) {
        const Lookup folder = findEntry(path, name.levels[i], name.spellings[i], true);
        if (!folder.entry) fail(folder.refused ? 75 : 76, kSiteFolderOnTheWay);
        path += *folder.entry;
        path += '/';
    }
    if (last < start.firstLevel || name.levels[last].empty()) return {path};  // the name ends at a folder
    const Lookup file = findEntry(path, name.levels[last], name.spellings[last], false);
    path += file.entry ? *file.entry : hostNameOf(name.spellings[last]);
    return {path};
}

// --- Names typed again ---------------------------------------------------------
//
// The dialogue's names are opened again for every simulation. When the full
// rules turned a name into a path from the current folder without climbing
// any of its levels, that path begins "./" and holds the typed levels alone,
// whatever the current folder is called and however deep it lies: only ".."
// levels look at the folder's own levels, and the rules hold for the typed
// levels only. When that path was found as typed, it is kept, and the host
// is not asked for its current folder again while the path is found: the
// full way would take it as it stands. A path found also proves that the
// current folder still exists (a removed folder holds no entries), the one
// other thing the question would have told. A path not found takes the full
// way, question included.

std::vector<TypedAgain>& namesTypedAgain() {
    static std::vector<TypedAgain> names;
    return names;
}

void forgetTypedPath(const std::string_view typedName) {
    std::vector<TypedAgain>& names = namesTypedAgain();
    std::erase_if(names, [&](const TypedAgain& kept) { return kept.typedName == typedName; });
}

void keepTypedPath(const std::string_view typedName, const FullName& name, const HostPath& host) {
    forgetTypedPath(typedName);
    const bool fromTheCurrentFolder = name.hostLevels > 0 && name.hostLevels == name.currentFolderLevels;
    if (!fromTheCurrentFolder || !host.found) return;
    constexpr std::size_t kNamesKept = 8;  // a run types four
    std::vector<TypedAgain>& names = namesTypedAgain();
    if (names.size() == kNamesKept) names.erase(names.begin());
    names.push_back({std::string(typedName), host.path});
}

}  // namespace

HostPath hostPathByTheRules(const std::string_view typedName) {
    const std::optional<std::string> folder = currentHostFolder();
    const FullName name = formFullName(typedName, folder ? std::optional<std::string_view>(*folder) : std::nullopt);
    HostPath host = hostPathOf(name);
    keepTypedPath(typedName, name, host);
    return host;
}

TypedAgain* keptTypedPath(const std::string_view typedName) {
    for (TypedAgain& kept : namesTypedAgain())
        if (kept.typedName == typedName) return &kept;
    return nullptr;
}

void noteAppendingOpen(const std::string_view typedName, const bool diskFile) {
    if (TypedAgain* const kept = keptTypedPath(typedName)) kept->appendedAsDiskFile = diskFile;
}

std::optional<std::string> currentHostFolder() {
    char* const path = ::getcwd(nullptr, 0);
    if (path == nullptr) return std::nullopt;
    std::string folder = path;
    std::free(path);
    if (folder.empty() || folder.front() != '/') return std::nullopt;
    return folder.substr(1);
}

}  // namespace vardelm
