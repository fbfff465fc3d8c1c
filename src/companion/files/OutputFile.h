// An output file of the companion. A name that holds a regular file, or
// nothing yet, is replaced whole or not at all: the text goes to a temporary
// file in the folder of the final target (the name with its symbolic links
// followed), unnamed where the file system allows, so that a killed run
// leaves nothing behind, and takes the target's place when committed, with
// the mode (and, for the superuser, the owner and group) of the file it
// replaces. Any other kind of file (a device, a named pipe, a socket) and "-"
// (standard output) are written directly, as the text comes, and never
// renamed over. A folder is refused when the file is opened.
#pragma once

#include <string>
#include <string_view>

namespace vardelm {

struct OutputFile {
    std::string path;    // as named, "-" for standard output
    std::string target;  // the file replaced: `path` with its links followed
    int descriptor = -1;
    bool direct = false;        // written in place: standard output, a device, a pipe, a socket
    bool unnamed = false;       // an unnamed temporary, linked into the folder when committed
    std::string temporaryPath;  // a named temporary, renamed over the target when committed
    bool committed = false;

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // discards an uncommitted temporary
};

// Opens `path` for writing as the file comment tells; throws CommandError
// naming the file when it cannot be.
void openOutput(OutputFile& file, const std::string& path);
void writeOutput(OutputFile& file, std::string_view text);
// Puts the written text in place of the target.
void commitOutput(OutputFile& file);

// Opens, writes and commits a whole text.
void writeWholeFile(const std::string& path, std::string_view text);

}  // namespace vardelm
