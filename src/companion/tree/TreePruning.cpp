#include "companion/tree/TreePruning.h"

#include <cstddef>

namespace vardelm {

Tree prunedTree(const Tree& tree, const std::vector<bool>& keep) {
    const std::size_t nodes = tree.parent.size();
    // How many kept tips lie below each node, and how many of its children lead to one.
    std::vector<std::size_t> keptBelow(nodes, 0);
    std::vector<bool> isTip(nodes, false);
    for (std::size_t t = 0; t < tree.tipNode.size(); ++t) {
        isTip[tree.tipNode[t]] = true;
        if (keep[t]) keptBelow[tree.tipNode[t]] = 1;
    }
    std::vector<std::size_t> keptChildren(nodes, 0);
    for (std::size_t v = nodes; v-- > 1;) {
        if (keptBelow[v] == 0) continue;
        keptBelow[tree.parent[v]] += keptBelow[v];
        ++keptChildren[tree.parent[v]];
    }

    // In preorder, each node that stays is given its new number; a node that
    // gives way passes on its nearest ancestor that stays and the length
    // from there down to itself.
    Tree result;
    std::vector<std::size_t> stayingAbove(nodes, kNoParent);  // the new number of the node itself when it stays
    std::vector<double> lengthAbove(nodes, 0.0);
    std::vector<std::size_t> newNumber(nodes, kNoParent);
    for (std::size_t v = 0; v < nodes; ++v) {
        if (keptBelow[v] == 0) continue;
        const std::size_t up = tree.parent[v] == kNoParent ? kNoParent : stayingAbove[tree.parent[v]];
        const double length = up == kNoParent ? 0.0 : lengthAbove[tree.parent[v]] + tree.branchLength[v];
        if (!isTip[v] && keptChildren[v] == 1) {
            stayingAbove[v] = up;
            lengthAbove[v] = length;
            continue;
        }
        newNumber[v] = result.parent.size();
        result.parent.push_back(up);
        result.branchLength.push_back(length);
        stayingAbove[v] = newNumber[v];
        lengthAbove[v] = 0.0;
    }
    for (std::size_t t = 0; t < tree.tipNode.size(); ++t) {
        if (!keep[t]) continue;
        result.tipNode.push_back(newNumber[tree.tipNode[t]]);
        result.tipNames.push_back(tree.tipNames[t]);
    }
    return result;
}

}  // namespace vardelm
