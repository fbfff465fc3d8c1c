// Reading a tree in plain Newick (without quotes or comments) in pieces cut
// before its brackets and commas, side by side on the run's threads: each
// piece reads its names and lengths and links the nodes it opens itself; one
// short pass in order then links the nodes across pieces. It gives the tree
// the reader of the whole grammar gives, or gives up on any text that is not
// plain or has a fault, which that reader then reads and names.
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
