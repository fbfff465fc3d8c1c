// Pruning a tree to some of its tips: the others go, with the inner nodes
// that no longer lead to a kept tip, and a node left with one child gives way
// to it, the two branches becoming one with the lengths added.
#pragma once

#include <vector>

#include "companion/tree/Tree.h"

namespace vardelm {

// The tree of the tips whose `keep` is true (one flag a tip, in tip order),
// in the same order. A root left with one child gives way to it too; the
// branch above the new root leads nowhere and has length 0. Distances between
// the kept tips are those of `tree`.
Tree prunedTree(const Tree& tree, const std::vector<bool>& keep);

}  // namespace vardelm
