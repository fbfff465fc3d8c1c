// Classes and cross-product sums of a tree computed by node against the
// straightforward computation on the tree's distance matrix: every pair
// sorted by its distance, z(a) z(b) summed pair by pair. Random trees,
// rooted and unrooted, binary and with polytomies, with zero-length
// branches, ultrametric (every tip at the same height, up to the rounding
// of the depths) and not, with limits placed at distances that pairs have,
// so that the pairs on either side of a limit must each land in their
// class, under vardelm's rules and the classic ones. Pair counts, partners,
// S2 and the pairs in no class are equal; the sums and mean distances agree
// to 1e-12.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "RandomTrees.h"
#include "companion/study/ClassMoran.h"
#include "companion/study/ClassRules.h"
#include "companion/study/Deviations.h"
#include "companion/study/TreeClasses.h"
#include "companion/tree/PatristicDistances.h"
#include "core/ParallelWork.h"

using namespace vardelm;
using vardelm::testing::randomTree;
using vardelm::testing::TreeCase;

namespace {

// The classes and sums by node against those of the matrix, on three
// simulations, one of them of values that differ by a millionth.
void compareWithMatrix(const Tree& tree, const std::vector<std::size_t>& tipOfSpecies, const DistanceMatrix& matrix,
                       const ClassLimits& limits, std::mt19937_64& random) {
    const std::size_t n = matrix.species;
    const ClassSorting expected = sortIntoClasses(matrix.values, n, limits);
    const TreeClasses byNode = treeClasses(tree, tipOfSpecies, limits);
    const ClassSorting& ours = byNode.sorting;
    // Work shared out as among four threads (here run one after another)
    // gives the same classes to the last bit.
    const ParallelWork asOnFour{4, [](std::size_t count, const std::function<void(std::size_t)>& item) {
                                    for (std::size_t k = count; k-- > 0;) item(k);
                                }};
    const ClassSorting shared = treeClasses(tree, tipOfSpecies, limits, asOnFour).sorting;
    ASSERT_EQ(shared.classes.size(), ours.classes.size());
    for (std::size_t k = 0; k < ours.classes.size(); ++k) {
        EXPECT_EQ(shared.classes[k].pairs, ours.classes[k].pairs) << k;
        EXPECT_EQ(shared.classes[k].speciesWithPartner, ours.classes[k].speciesWithPartner) << k;
        EXPECT_EQ(shared.classes[k].s2, ours.classes[k].s2) << k;
        if (ours.classes[k].pairs > 0) {
            EXPECT_EQ(shared.classes[k].meanDistance, ours.classes[k].meanDistance) << k;
        }
    }
    ASSERT_EQ(ours.classes.size(), expected.classes.size());
    EXPECT_EQ(ours.pairs, expected.pairs);
    EXPECT_EQ(ours.inNoClass, expected.inNoClass);
    EXPECT_EQ(ours.below, expected.below);
    EXPECT_EQ(ours.above, expected.above);
    for (std::size_t k = 0; k < expected.classes.size(); ++k) {
        const DistanceClass& e = expected.classes[k];
        EXPECT_EQ(ours.classes[k].pairs, e.pairs) << k;
        EXPECT_EQ(ours.classes[k].speciesWithPartner, e.speciesWithPartner) << k;
        EXPECT_EQ(ours.classes[k].s2, e.s2) << k;
        if (limits.rules == RuleSet::vardelm && e.pairs > 0) {
            EXPECT_NEAR(ours.classes[k].meanDistance, e.meanDistance, 1e-12 * e.meanDistance) << k;
        }
    }

    TreeSumsWork work;
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int simulation = 0; simulation < 3; ++simulation) {
        std::vector<double> values(n);
        for (double& v : values) v = 1e3 + normal(random) * (simulation == 2 ? 1e-6 : 1.0);
        const Deviations deviations = deviationsOf(values.data(), n);
        const std::vector<double> sums = treeCrossProductSums(byNode, deviations, work);
        for (std::size_t k = 0; k < expected.classes.size(); ++k) {
            double g = 0, magnitude = 0;
            for (const SpeciesPair& p : expected.classes[k].pairList) {
                g += deviations.z[p.a] * deviations.z[p.b];
                magnitude += std::fabs(deviations.z[p.a] * deviations.z[p.b]);
            }
            EXPECT_NEAR(sums[k], crossProductSum(expected.classes[k], deviations),
                        1e-12 * std::fabs(sums[k]) + 1e-15 * magnitude)
                << "class " << k;
            EXPECT_NEAR(sums[k], g, 1e-12 * magnitude) << "class " << k;
        }
    }
}

TEST(TreeClasses, EqualTheMatrixComputationOnRandomTrees) {
    const TreeCase cases[] = {
        {"binary, rooted", 60, 0.0, 0.0, false, false},
        {"binary, unrooted", 150, 0.0, 0.0, false, true},
        {"polytomies, zero branches", 200, 0.3, 0.2, false, false},
        {"ultrametric, binary", 180, 0.0, 0.0, true, false},
        {"ultrametric, polytomies, zero branches", 250, 0.3, 0.15, true, true},
        {"large polytomies", 120, 0.8, 0.0, false, false},
    };
    std::mt19937_64 random(20270102);
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Tree tree = randomTree(c, random);
        const std::size_t n = tree.tipNode.size();
        // The species in an order of their own.
        std::vector<std::size_t> tipOfSpecies(n);
        for (std::size_t s = 0; s < n; ++s) tipOfSpecies[s] = s;
        std::shuffle(tipOfSpecies.begin(), tipOfSpecies.end(), random);
        const DistanceMatrix matrix = reorderedDistances(patristicDistances(tree), tipOfSpecies);
        std::size_t spread = 0;
        for (const TreeMeeting& m : treeClasses(tree, tipOfSpecies, ownClassLimits({0.0, 1.0, 2.0, 200.0})).meetings)
            spread += m.spread;
        if (!c.ultrametric) {
            EXPECT_GT(spread, 0u);
        }

        // Limits at distances some pairs have, and between: under vardelm's
        // rules rising, under the classic rules with one out of order.
        std::vector<double> sample;
        for (int k = 0; k < 12; ++k) {
            const std::size_t a = random() % n, b = random() % n;
            if (a != b) sample.push_back(matrix.at(a, b));
        }
        sample.push_back(0.0);
        sample.push_back(0.5);
        std::sort(sample.begin(), sample.end());
        sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
        std::vector<Real> typed;
        for (const double d : sample) typed.push_back(static_cast<Real>(d));
        typed.push_back(typed.back() + 1.0f);
        typed.push_back(typed[typed.size() / 2]);
        for (const ClassLimits& limits : {ownClassLimits(sample), classicClassLimits(typed)}) {
            SCOPED_TRACE(ruleSetName(limits.rules));
            compareWithMatrix(tree, tipOfSpecies, matrix, limits, random);
        }
    }
}

// Simulations summed side by side in one walk give, lane by lane, the sums
// of each simulation alone, and both are the exact sum of the fixed-point
// products over the matrix's pairs of the class, rounded once: equal bit for
// bit, whatever the number of simulations in the walk.
TEST(TreeClasses, SimulationsSideBySideEqualTheExactSumOfEachAlone) {
    const TreeCase cases[] = {
        {"binary, rooted", 300, 0.0, 0.0, false, false},
        {"polytomies, zero branches", 400, 0.3, 0.2, false, true},
        {"large polytomies, zero branches", 250, 0.8, 0.3, false, false},
    };
    std::mt19937_64 random(20270103);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Tree tree = randomTree(c, random);
        const std::size_t n = tree.tipNode.size();
        std::vector<std::size_t> tipOfSpecies(n);
        for (std::size_t s = 0; s < n; ++s) tipOfSpecies[s] = s;
        std::shuffle(tipOfSpecies.begin(), tipOfSpecies.end(), random);
        const DistanceMatrix matrix = reorderedDistances(patristicDistances(tree), tipOfSpecies);
        double largest = 0;
        for (const double d : matrix.values) largest = std::max(largest, d);
        std::vector<double> bounds;
        for (int k = 0; k <= 12; ++k) bounds.push_back(largest * k / 12);
        bounds.back() *= 1.000001;
        const ClassLimits limits = ownClassLimits(bounds);
        const ClassSorting expected = sortIntoClasses(matrix.values, n, limits);
        const TreeClasses byNode = treeClasses(tree, tipOfSpecies, limits);
        std::size_t spread = 0;
        for (const TreeMeeting& m : byNode.meetings) spread += m.spread;
        EXPECT_GT(spread, n / 10);

        std::vector<Deviations> deviations(kTreeSimulationLanes);
        for (Deviations& d : deviations) {
            std::vector<double> values(n);
            for (double& v : values) v = normal(random);
            d = deviationsOf(values.data(), n);
        }
        TreeSumsWork work;
        for (const std::size_t count :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, kTreeSimulationLanes}) {
            SCOPED_TRACE(count);
            const std::vector<std::vector<double>> sideBySide =
                treeCrossProductSums(byNode, deviations.data(), count, work);
            ASSERT_EQ(sideBySide.size(), count);
            for (std::size_t j = 0; j < count; ++j) {
                const std::vector<double> alone = treeCrossProductSums(byNode, deviations[j], work);
                for (std::size_t k = 0; k < expected.classes.size(); ++k) {
                    ExactSum exact;
                    for (const SpeciesPair& p : expected.classes[k].pairList)
                        addProduct(exact, Wide(fixedPoint(deviations[j].z[p.a])),
                                   Wide(fixedPoint(deviations[j].z[p.b])));
                    const double straight = toDouble(exact, 2 * kFixedPointBits);
                    EXPECT_EQ(sideBySide[j][k], straight) << "simulation " << j << ", class " << k;
                    EXPECT_EQ(alone[k], straight) << "simulation " << j << ", class " << k;
                }
            }
        }
    }
}

// Work run on `threads` threads of its own, each taking the next item.
ParallelWork onThreads(const unsigned threads) {
    return {threads, [threads](std::size_t count, const std::function<void(std::size_t)>& item) {
                std::atomic<std::size_t> next{0};
                std::vector<std::thread> helpers;
                const auto take = [&] {
                    for (std::size_t k; (k = next++) < count;) item(k);
                };
                for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(take);
                take();
                for (std::thread& helper : helpers) helper.join();
            }};
}

// A large random tree in preorder, written clade by clade: each clade of
// more than one tip split in two at a random point (or, by chance, into
// several, or into one tip and the rest), a branch now and then of length
// zero or above a node with one child.
Tree largeTree(const std::size_t tips, const double polytomy, const double caterpillar, const double zero,
               const bool ultrametric, std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Tree tree;
    struct Clade {
        std::size_t tips;
        std::size_t parent;
        double height;  // below the root, for ultrametric trees
    };
    std::vector<Clade> stack{{tips, kNoParent, 0.0}};
    while (!stack.empty()) {
        const Clade c = stack.back();
        stack.pop_back();
        const double height = ultrametric && c.tips > 1 ? c.height + (1.0 - c.height) * unit(random) : 1.0;
        double length = c.parent == kNoParent ? 0.0 : ultrametric ? height - c.height : unit(random);
        if (c.parent != kNoParent && unit(random) < zero) length = 0.0;
        std::size_t node = tree.parent.size();
        tree.parent.push_back(c.parent);
        tree.branchLength.push_back(length);
        if (c.parent != kNoParent && c.tips > 1 && unit(random) < 0.02) {
            tree.parent.push_back(node);  // a node with one child
            tree.branchLength.push_back(0.0);
            ++node;
        }
        if (c.tips == 1) {
            tree.tipNode.push_back(node);
            tree.tipNames.push_back("t" + std::to_string(tree.tipNames.size()));
            continue;
        }
        std::vector<std::size_t> parts;
        if (unit(random) < caterpillar) {
            parts = {1, c.tips - 1};
        } else if (unit(random) < polytomy && c.tips > 2) {
            std::size_t left = c.tips;
            const std::size_t count = std::min<std::size_t>(c.tips, 3 + random() % 40);
            for (std::size_t k = count; k > 1; --k) {
                const std::size_t part = 1 + random() % (left - k + 1);
                parts.push_back(part);
                left -= part;
            }
            parts.push_back(left);
        } else {
            const std::size_t left = 1 + random() % (c.tips - 1);
            parts = {left, c.tips - left};
        }
        // The first part is written first, so it goes on the stack last.
        for (auto part = parts.rbegin(); part != parts.rend(); ++part) stack.push_back({*part, node, height});
    }
    return tree;
}

void expectSameBits(const double a, const double b, const char* what, const std::size_t k) {
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << what << " " << k << ": " << a << " and " << b;
}

// The classes shared out among threads, in pieces and blocks of their
// positions that differ with the number of threads, equal those of one
// thread in every part, to the last bit.
TEST(TreeClasses, TheSameOnAnyNumberOfThreads) {
    const struct {
        const char* name;
        std::size_t tips;
        double polytomy, caterpillar, zero;
        bool ultrametric;
    } cases[] = {
        {"binary", 40000, 0.0, 0.0, 0.0, false},
        {"binary, ultrametric", 40000, 0.0, 0.0, 0.0, true},
        {"polytomies, zero branches", 30000, 0.3, 0.0, 0.2, false},
        {"polytomies, zero branches, ultrametric", 30000, 0.3, 0.0, 0.2, true},
        {"deep", 12000, 0.0, 0.9, 0.05, false},
        {"deep, ultrametric", 12000, 0.0, 0.9, 0.0, true},
        {"one large polytomy", 20000, 1.0, 0.0, 0.0, false},
        // Large enough that the partners are counted a few cells a walk, the
        // distances added in several rounds, and on 16 threads the walk not
        // cut at all.
        {"large, polytomies, zero branches", 300000, 0.1, 0.05, 0.05, false},
    };
    std::mt19937_64 random(20270104);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Tree tree = largeTree(c.tips, c.polytomy, c.caterpillar, c.zero, c.ultrametric, random);
        const std::size_t n = tree.tipNode.size();
        std::vector<std::size_t> tipOfSpecies(n);
        for (std::size_t s = 0; s < n; ++s) tipOfSpecies[s] = s;
        std::shuffle(tipOfSpecies.begin(), tipOfSpecies.end(), random);
        // Limits at distances of random pairs, and between them.
        std::vector<double> depth(tree.parent.size(), 0.0);
        for (std::size_t v = 1; v < depth.size(); ++v) depth[v] = depth[tree.parent[v]] + tree.branchLength[v];
        const auto distance = [&](std::size_t a, std::size_t b) {
            double d = depth[a] + depth[b];
            while (a != b) (a > b ? a : b) = tree.parent[a > b ? a : b];
            return d - 2 * depth[a];
        };
        std::vector<double> limits{0.0};
        for (int k = 0; k < 16; ++k)
            limits.push_back(distance(tree.tipNode[random() % n], tree.tipNode[random() % n]) * (k % 2 ? 1.0 : 1.01));
        std::sort(limits.begin(), limits.end());
        limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
        const TreeClasses one = treeClasses(tree, tipOfSpecies, ownClassLimits(limits));
        // The meetings in one cell, as the sums read them, are those of the
        // tree's meetings that do not spread, each once, in any order.
        std::vector<std::vector<std::uint32_t>> expected, found;
        for (const TreeMeeting& m : one.meetings) {
            if (m.spread) continue;
            std::vector<std::uint32_t> entry{m.cell, m.lo};
            for (std::uint32_t i = 1; i <= m.children; ++i) entry.push_back(one.childLo[m.firstChild + i]);
            expected.push_back(entry);
        }
        const std::uint32_t* bounds = one.cellMeetingBounds.data();
        for (const TreeCellMeeting& m : one.cellMeetings) {
            std::vector<std::uint32_t> entry{m.cell};
            entry.insert(entry.end(), bounds, bounds + m.children + 1);
            found.push_back(entry);
            bounds += m.children + 1;
        }
        EXPECT_EQ(bounds, one.cellMeetingBounds.data() + one.cellMeetingBounds.size());
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
        for (const unsigned threads : {3u, 8u, 16u}) {
            SCOPED_TRACE(threads);
            const TreeClasses many = treeClasses(tree, tipOfSpecies, ownClassLimits(limits), onThreads(threads));
            const ClassSorting& a = one.sorting;
            const ClassSorting& b = many.sorting;
            EXPECT_EQ(a.pairs, b.pairs);
            EXPECT_EQ(a.inNoClass, b.inNoClass);
            EXPECT_EQ(a.below, b.below);
            EXPECT_EQ(a.above, b.above);
            ASSERT_EQ(a.classes.size(), b.classes.size());
            for (std::size_t k = 0; k < a.classes.size(); ++k) {
                EXPECT_EQ(a.classes[k].pairs, b.classes[k].pairs) << k;
                EXPECT_EQ(a.classes[k].speciesWithPartner, b.classes[k].speciesWithPartner) << k;
                expectSameBits(a.classes[k].meanDistance, b.classes[k].meanDistance, "mean distance", k);
                expectSameBits(a.classes[k].s2, b.classes[k].s2, "S2", k);
            }
            EXPECT_EQ(one.largestDegree, many.largestDegree);
            EXPECT_EQ(one.speciesAt, many.speciesAt);
            EXPECT_EQ(one.rankAt, many.rankAt);
            EXPECT_EQ(one.childLo, many.childLo);
            EXPECT_EQ(one.cellMeetingBounds, many.cellMeetingBounds);
            ASSERT_EQ(one.cellMeetings.size(), many.cellMeetings.size());
            for (std::size_t m = 0; m < one.cellMeetings.size(); ++m)
                ASSERT_TRUE(one.cellMeetings[m].cell == many.cellMeetings[m].cell &&
                            one.cellMeetings[m].children == many.cellMeetings[m].children)
                    << m;
            EXPECT_EQ(one.walkTips, many.walkTips);
            ASSERT_EQ(one.meetings.size(), many.meetings.size());
            std::size_t differ = 0;
            for (std::size_t m = 0; m < one.meetings.size(); ++m) {
                const TreeMeeting& x = one.meetings[m];
                const TreeMeeting& y = many.meetings[m];
                differ += x.lo != y.lo || x.hi != y.hi || x.firstChild != y.firstChild || x.children != y.children ||
                          x.cell != y.cell || x.spread != y.spread || x.depth != y.depth;
            }
            EXPECT_EQ(differ, 0u);
            ASSERT_EQ(one.walk.size(), many.walk.size());
            for (std::size_t w = 0; w < one.walk.size(); ++w) {
                const TreeWalkStep& x = one.walk[w];
                const TreeWalkStep& y = many.walk[w];
                differ += x.kind != y.kind || x.meeting != y.meeting || x.child != y.child || x.lo != y.lo ||
                          x.hi != y.hi || x.tipsFrom != y.tipsFrom;
            }
            EXPECT_EQ(differ, 0u);
        }
    }
}

// The nodes of a tree are in preorder; another order is refused, not misread.
TEST(TreeClasses, NodesOutOfPreorderAreRefused) {
    Tree tree;
    tree.parent = {kNoParent, 0, 0, 1, 1};  // node 2's subtree comes between node 1 and its children
    tree.branchLength = {0, 1, 1, 1, 1};
    tree.tipNode = {2, 3, 4};
    tree.tipNames = {"a", "b", "c"};
    EXPECT_THROW(treeClasses(tree, {0, 1, 2}, ownClassLimits({0.0, 1.0, 5.0})), std::invalid_argument);
}

}  // namespace
