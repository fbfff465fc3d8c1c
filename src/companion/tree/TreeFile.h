// Reading one tree from a Newick or NEXUS file (TRANSLATE and TAXA blocks,
// quoted labels, comments, polytomies), with a length on every branch.
#pragma once

#include <stdexcept>
#include <string>

#include "companion/tree/Tree.h"

namespace vardelm {

// A tree file that cannot be used; the message names the file and what is wrong.
struct TreeFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the single tree of `text`; `source` names it in messages. Text that
// starts with "#NEXUS" is read as NEXUS, any other as Newick. An unquoted
// underscore in a name reads as a blank, as both formats define it.
Tree parseTree(const std::string& text, const std::string& source);

// Reads the tree file at `path`, standard input for "-".
Tree readTreeFile(const std::string& path);

}  // namespace vardelm
