// The distance of two tips, the one formula every way of finding distances
// uses: the depths of the tips and of their most recent common ancestor,
// each the sum in double of the branch lengths from the root down, give
//   d(a, b) = (depth(a) + depth(b)) - 2 depth(ancestor).
// The same depths always give the same distance, whichever tip comes first,
// and the distance never falls when either tip's depth rises.
#pragma once

#include <vector>

#include "companion/tree/Tree.h"

namespace vardelm {

inline double pairDistance(const double depthA, const double depthB, const double ancestorDepth) {
    return (depthA + depthB) - 2.0 * ancestorDepth;
}

// The depth of every node, the root at 0, in the tree's node numbering.
std::vector<double> nodeDepths(const Tree& tree);

}  // namespace vardelm
