/*
 * Walks the tree from the last node to the first, handing each node's tips up to its parent, where
 * they are paired with the tips already gathered from its other children. A second function picks
 * rows and columns of a finished matrix.
 */
#include "companion/tree/PatristicDistances.h"

#include "companion/tree/PairDistance.h"

namespace vardelm {

DistanceMatrix patristicDistances(const Tree& tree) {
    const std::size_t nodes = tree.parent.size();
    const std::size_t tips = tree.tipNode.size();
    const std::vector<double> depth = nodeDepths(tree);
    std::vector<std::size_t> tipOfNode(nodes, kNoParent);
    for (std::size_t t = 0; t < tips; ++t) tipOfNode[tree.tipNode[t]] = t;

    // The tips below each node, gathered from the leaves up: every pair of
    // tips from two different children of a node meets at that node.
    std::vector<std::vector<std::size_t>> below(nodes);
    DistanceMatrix matrix{tips, std::vector<double>(tips * tips, 0.0)};
    // In preorder children have higher numbers than their parent, so below[v] is complete when v
    // is reached.
    for (std::size_t v = nodes; v-- > 0;) {
        if (tipOfNode[v] != kNoParent) below[v].push_back(tipOfNode[v]);
        const std::size_t up = tree.parent[v];
        if (up == kNoParent) continue;
        std::vector<std::size_t>& met = below[up];
        for (const std::size_t a : below[v]) {
            const double depthA = depth[tree.tipNode[a]];
            for (const std::size_t b : met) {
                const double d = pairDistance(depthA, depth[tree.tipNode[b]], depth[up]);
                matrix.values[a * tips + b] = d;
                matrix.values[b * tips + a] = d;
            }
        }
        // Joined only after the pairing, or tips of v would be paired with one another at the
        // wrong ancestor.
        met.insert(met.end(), below[v].begin(), below[v].end());
        below[v] = {};
    }
    return matrix;
}

// Each index must be below matrix.species, as at() checks nothing; order {2, 0} gives a 2 by 2
// matrix whose entry (0, 1) is the old (2, 0).
DistanceMatrix reorderedDistances(const DistanceMatrix& matrix, const std::vector<std::size_t>& order) {
    const std::size_t n = order.size();
    DistanceMatrix result{n, std::vector<double>(n * n)};
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b) result.values[a * n + b] = matrix.at(order[a], order[b]);
    return result;
}

}  // namespace vardelm
