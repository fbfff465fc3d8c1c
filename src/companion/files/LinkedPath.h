// The file a path names once its symbolic links are followed, and the parts
// of a path, for the outputs: a link is never replaced, the file it leads to
// is.
#pragma once

#include <string>

namespace vardelm {

// `path` with every symbolic link at its end followed (the folders on the
// way are left as they are): the path of the file itself, or of the name a
// new file would get. Throws CommandError on a loop of links.
std::string followLinks(const std::string& path);

// The folder of a path, ending in '/', or "" for a name in the current folder.
std::string folderPart(const std::string& path);

// The last part of a path.
std::string namePart(const std::string& path);

}  // namespace vardelm
