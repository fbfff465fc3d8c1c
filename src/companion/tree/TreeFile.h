// Reading one tree from a Newick or NEXUS file (TAXA and TREES blocks with a
// TRANSLATE table, quoted labels, comments, polytomies, inner node labels),
// with a finite, non-negative length on every branch.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "companion/tree/Tree.h"
#include "core/ParallelWork.h"

namespace vardelm {

// A tree file that cannot be used; the message names the file and what is
// wrong, and for a fault of syntax its line and column and the text met there.
struct TreeFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How a tree is read. A tree in plain Newick (without quotes or comments
// inside it) is read in pieces, side by side on the threads of `work`; any
// other tree, and one with a fault, by one pass over the whole grammar,
// which names the fault. Both give the same tree.
struct TreeReading {
    ParallelWork work;
    std::size_t pieceBytes = 0;  // the size of a piece; 0: a few pieces for each thread
    bool inPieces = true;        // false: only the pass over the whole grammar
};

// Reads the single tree of `text`; `source` names it in messages. Text that
// starts with "#NEXUS" (after a byte order mark and blanks) is read as NEXUS,
// any other as Newick. An unquoted underscore in a name reads as a blank, as
// both formats define it; a quoted name is kept as written ('' for a quote).
// Names written as ape writes them are read too: an apostrophe inside an
// unquoted name is part of it, and blanks inside a name of a TRANSLATE table
// or a tree (taken as one blank) are kept.
Tree parseTree(std::string_view text, const std::string& source, const TreeReading& reading = {});

// Reads the tree file at `path`, standard input for "-".
Tree readTreeFile(const std::string& path, const TreeReading& reading = {});

}  // namespace vardelm
