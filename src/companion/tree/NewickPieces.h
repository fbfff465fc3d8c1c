// Reading a tree in plain Newick (without quotes or comments) in pieces cut
// before its brackets and commas, side by side on the run's threads. The
// pieces first count their nodes and tips (a node for each '(' and each tip,
// a tip after each '(' or ',' that no '(' follows), so that each then
// writes its names, lengths and the parents it opens itself straight into
// the tree's tables; one short pass in order links the nodes across pieces.
// It gives the tree the reader of the whole grammar gives, or gives up on
// any text that is not plain or has a fault, which that reader then reads
// and names.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "companion/tree/NameTables.h"
#include "companion/tree/Tree.h"
#include "core/ParallelWork.h"

namespace vardelm {

// The tree written in `text`, from its first node up to (without) its ';',
// read in pieces of about `pieceBytes` (all of it in one for 0); nothing
// when it is not plain Newick, or has any fault.
std::optional<Tree> plainNewickTree(std::string_view text, const NameTables& names, const ParallelWork& work,
                                    std::size_t pieceBytes);

}  // namespace vardelm
