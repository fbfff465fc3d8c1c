#include "companion/tree/PairDistance.h"

namespace vardelm {

std::vector<double> nodeDepths(const Tree& tree) {
    // Every parent comes before its children, so one pass in node order sums each path.
    std::vector<double> depth(tree.parent.size(), 0.0);
    for (std::size_t v = 0; v < tree.parent.size(); ++v)
        if (tree.parent[v] != kNoParent) depth[v] = depth[tree.parent[v]] + tree.branchLength[v];
    return depth;
}

}  // namespace vardelm
