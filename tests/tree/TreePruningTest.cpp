// Pruning a tree to some of its tips: the structure worked by hand on a small
// tree, and on random trees the kept tips as far apart as before.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "companion/tree/PatristicDistances.h"
#include "companion/tree/TreeFile.h"
#include "companion/tree/TreePruning.h"

namespace {

using namespace vardelm;

TEST(TreePruning, NodesLeftWithOneChildJoinTheirBranches) {
    // Preorder: 0 root, 1 (A,B), 2 A, 3 B, 4 (C,(D,E)), 5 C, 6 (D,E), 7 D, 8 E.
    const Tree tree = parseTree("((A:1,B:2):3,(C:4,(D:5,E:6):7):8);", "t.tree");
    const std::size_t none = kNoParent;
    const struct {
        std::vector<bool> keep;  // A to E
        std::vector<std::size_t> parent;
        std::vector<double> length;
        std::vector<std::string> tips;
    } cases[] = {
        {{true, true, true, true, true},
         {none, 0, 1, 1, 0, 4, 4, 6, 6},
         {0, 3, 1, 2, 8, 4, 7, 5, 6},
         {"A", "B", "C", "D", "E"}},
        // B goes: A takes the branch of (A,B) above it.
        {{true, false, true, true, true}, {none, 0, 0, 2, 2, 4, 4}, {0, 4, 8, 4, 7, 5, 6}, {"A", "C", "D", "E"}},
        // Only D and E: the root and (C,(D,E)) give way, (D,E) is the root.
        {{false, false, false, true, true}, {none, 0, 0}, {0, 5, 6}, {"D", "E"}},
        // A and E: each the one kept tip below its side of the root.
        {{true, false, false, false, true}, {none, 0, 0}, {0, 4, 21}, {"A", "E"}},
        {{false, false, true, false, false}, {none}, {0}, {"C"}},
    };
    for (const auto& c : cases) {
        const Tree pruned = prunedTree(tree, c.keep);
        EXPECT_EQ(pruned.parent, c.parent);
        EXPECT_EQ(pruned.branchLength, c.length);
        EXPECT_EQ(pruned.tipNames, c.tips);
    }
}

// A random tree of `tips` tips with polytomies and lengths in quarters (so
// that every sum is exact), written as Newick.
std::string randomNewick(std::mt19937& bits, int tips) {
    std::vector<std::string> clades;
    for (int t = 0; t < tips; ++t) clades.push_back("t" + std::to_string(t));
    std::uniform_int_distribution<int> quarters(0, 12);
    while (clades.size() > 1) {
        const std::size_t take = std::min<std::size_t>(clades.size(), 2 + bits() % 3);
        std::string clade = "(";
        for (std::size_t k = 0; k < take; ++k) {
            const std::size_t pick = bits() % clades.size();
            clade += (k ? "," : "") + clades[pick] + ":" + std::to_string(quarters(bits) / 4.0);
            clades.erase(clades.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        clades.push_back(clade + ")");
    }
    return clades.front() + ";";
}

TEST(TreePruning, KeptTipsKeepTheirDistances) {
    std::mt19937 bits(2027);
    for (int round = 0; round < 50; ++round) {
        const Tree tree = parseTree(randomNewick(bits, 5 + round), "t.tree");
        std::vector<bool> keep(tree.tipNames.size());
        std::vector<std::size_t> kept;
        for (std::size_t t = 0; t < keep.size(); ++t) {
            keep[t] = bits() % 3 != 0;
            if (keep[t]) kept.push_back(t);
        }
        const Tree pruned = prunedTree(tree, keep);
        ASSERT_EQ(pruned.tipNames.size(), kept.size());
        // No node but the tips is left with fewer than two children.
        std::vector<int> children(pruned.parent.size(), 0);
        for (std::size_t v = 1; v < pruned.parent.size(); ++v) {
            ASSERT_LT(pruned.parent[v], v);
            ++children[pruned.parent[v]];
        }
        std::size_t leaves = 0;
        for (const int count : children) {
            EXPECT_NE(count, 1);
            leaves += count == 0;
        }
        EXPECT_EQ(leaves, kept.size());
        const DistanceMatrix before = patristicDistances(tree);
        const DistanceMatrix after = patristicDistances(pruned);
        for (std::size_t a = 0; a < kept.size(); ++a) {
            EXPECT_EQ(pruned.tipNames[a], tree.tipNames[kept[a]]);
            for (std::size_t b = 0; b < kept.size(); ++b) EXPECT_EQ(after.at(a, b), before.at(kept[a], kept[b]));
        }
    }
}

}  // namespace
