// Random trees for the tests of the sums by node: rooted and unrooted,
// binary and with polytomies, with zero-length branches, ultrametric or not.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "companion/tree/Tree.h"

namespace vardelm::testing {

struct TreeCase {
    const char* name;
    std::size_t tips;
    double polytomy;    // chance that a new tip joins an existing node
    double zeroBranch;  // chance of a branch of length zero
    bool ultrametric;
    bool unrooted;  // the root has three children
};

// A random tree in preorder: tips are added one by one, each on a random
// branch (or, by chance, onto a random inner node), then numbered.
inline Tree randomTree(const TreeCase& c, std::mt19937_64& random) {
    std::vector<std::size_t> parent{kNoParent};
    std::vector<std::vector<std::size_t>> children(1);
    const auto addNode = [&](std::size_t up) {
        parent.push_back(up);
        children.emplace_back();
        if (up != kNoParent) children[up].push_back(parent.size() - 1);
        return parent.size() - 1;
    };
    for (int k = 0; k < (c.unrooted ? 3 : 2); ++k) addNode(0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (true) {
        std::size_t leaves = 0;
        for (const auto& kids : children) leaves += kids.empty();
        if (leaves >= c.tips) break;
        const std::size_t v = std::uniform_int_distribution<std::size_t>(1, parent.size() - 1)(random);
        if (!children[v].empty() && unit(random) < c.polytomy) {
            addNode(v);
            continue;
        }
        // Splits the branch above v with a new node that also carries a new tip.
        const std::size_t up = parent[v];
        const std::size_t middle = addNode(up);
        auto& siblings = children[up];
        siblings.erase(std::find(siblings.begin(), siblings.end(), v));
        parent[v] = middle;
        children[middle].push_back(v);
        addNode(middle);
    }
    Tree tree;
    std::vector<std::size_t> stack{0};
    std::vector<std::size_t> number(parent.size());
    std::vector<double> height(parent.size(), 0.0);
    while (!stack.empty()) {
        const std::size_t v = stack.back();
        stack.pop_back();
        number[v] = tree.parent.size();
        double length = unit(random) < c.zeroBranch ? 0.0 : unit(random) * 2.0;
        if (v == 0) length = 0;
        tree.parent.push_back(v == 0 ? kNoParent : number[parent[v]]);
        height[v] = v == 0 ? 0.0 : height[parent[v]] + length;
        if (children[v].empty() && c.ultrametric) length = std::max(0.0, 40.0 - height[parent[v]]);
        tree.branchLength.push_back(length);
        if (children[v].empty()) {
            tree.tipNode.push_back(number[v]);
            tree.tipNames.push_back("t" + std::to_string(tree.tipNames.size()));
        }
        for (auto k = children[v].rbegin(); k != children[v].rend(); ++k) stack.push_back(*k);
    }
    return tree;
}

}  // namespace vardelm::testing
