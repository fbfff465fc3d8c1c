// The files one command reads and writes, checked before it does any work:
// an output that is a folder, that may not be written or whose folder may
// not be written is refused, and so is an output that names an input or
// another output (the same file, or the same new name once links are
// followed), naming both options. Character devices (such as /dev/null)
// may serve several of them.
#pragma once

#include <string>
#include <vector>

namespace vardelm {

struct CommandFile {
    std::string option;  // as the user knows it: "--csv", "the tree"
    std::string path;    // "-" for standard input or output; empty when not given
};

// Throws CommandError (usage status for a conflict) on the first problem.
void checkCommandFiles(const std::vector<CommandFile>& inputs, const std::vector<CommandFile>& outputs);

}  // namespace vardelm
