#include "companion/tree/PatristicDistances.h"

#include <utility>

namespace vardelm {

DistanceMatrix patristicDistances(const Tree& tree) {
    const std::size_t nodes = tree.parent.size();
    const std::size_t tips = tree.tipNode.size();
    std::vector<std::vector<std::size_t>> neighbours(nodes);
    for (std::size_t v = 0; v < nodes; ++v) {
        if (tree.parent[v] == kNoParent) continue;
        neighbours[v].push_back(tree.parent[v]);
        neighbours[tree.parent[v]].push_back(v);
    }
    // A node's branch to its neighbour: the child's branch, whichever side it is on.
    const auto branch = [&](std::size_t from, std::size_t to) {
        return tree.parent[to] == from ? tree.branchLength[to] : tree.branchLength[from];
    };

    std::vector<std::size_t> tipOfNode(nodes, kNoParent);
    for (std::size_t t = 0; t < tips; ++t) tipOfNode[tree.tipNode[t]] = t;

    DistanceMatrix matrix{tips, std::vector<double>(tips * tips, 0.0)};
    std::vector<long double> distance(nodes);
    std::vector<std::pair<std::size_t, std::size_t>> stack;  // node, the node it was reached from
    for (std::size_t a = 0; a < tips; ++a) {
        const std::size_t start = tree.tipNode[a];
        distance[start] = 0.0L;
        stack.assign(1, {start, kNoParent});
        while (!stack.empty()) {
            const auto [v, from] = stack.back();
            stack.pop_back();
            const std::size_t b = tipOfNode[v];
            if (b != kNoParent && b > a) {
                const double d = static_cast<double>(distance[v]);
                matrix.values[a * tips + b] = d;
                matrix.values[b * tips + a] = d;
            }
            for (const std::size_t w : neighbours[v]) {
                if (w == from) continue;
                distance[w] = distance[v] + static_cast<long double>(branch(v, w));
                stack.push_back({w, v});
            }
        }
    }
    return matrix;
}

DistanceMatrix reorderedDistances(const DistanceMatrix& matrix, const std::vector<std::size_t>& order) {
    const std::size_t n = order.size();
    DistanceMatrix result{n, std::vector<double>(n * n)};
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b) result.values[a * n + b] = matrix.at(order[a], order[b]);
    return result;
}

}  // namespace vardelm
