// An output file that appears whole or not at all: written under a
// temporary name in the same folder and renamed over the target when
// committed; discarded (removed) when it is not committed. "-" writes to
// standard output instead, as the text comes.
#pragma once

#include <string>
#include <string_view>

namespace vardelm {

struct OutputFile {
    std::string path;           // the target, "-" for standard output
    std::string temporaryPath;  // empty for standard output
    int descriptor = -1;
    bool committed = false;

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // discards an uncommitted file
};

void openOutput(OutputFile& file, const std::string& path);
void writeOutput(OutputFile& file, std::string_view text);
void commitOutput(OutputFile& file);

// Writes a whole text to `path` ("-" for standard output) through a
// temporary file.
void writeWholeFile(const std::string& path, std::string_view text);

}  // namespace vardelm
