// The host path of a name the user typed: the name rules (FileNames.h) turn
// it into a full name, and each of its levels is matched against the host's
// folders. How full names map onto the host is told at the top of
// HostPaths.cpp. A path found from the current folder is kept for the name,
// which the dialogue opens again for every simulation (HostFiles.cpp).
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace vardelm {

// A file's host path, with what the host said of it when the path was
// looked at as a whole (`found`).
struct HostPath {
    std::string path;
    bool found = false;
    struct stat status {};
};

// The host path of a typed name by the full way: the current folder, the
// name rules, the search for each level (68, 75, 76 and the name's own
// failures). The path is kept for the name when it was found from the
// current folder as typed, and forgotten otherwise.
HostPath hostPathByTheRules(std::string_view typedName);

// The path kept for a name typed again, and what its openings found.
struct TypedAgain {
    std::string typedName;
    std::string typedPath;
    bool appendedAsDiskFile = false;
    bool accessTimeRefused = false;  // the host refused to leave it as it is
};

// The path kept for the name, or nullptr.
TypedAgain* keptTypedPath(std::string_view typedName);

// The name was just opened for appending, as a disk file or not.
void noteAppendingOpen(std::string_view typedName, bool diskFile);

// The current folder of the host's drive in the form FileNames.h expects, or
// nothing when the host cannot tell it.
std::optional<std::string> currentHostFolder();

}  // namespace vardelm
