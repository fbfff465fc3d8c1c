// Permutation tests summed from a tree by node: on a tree of four tips the
// counts worked by hand from the pairings the stream's permutations make; on
// random trees (rooted and unrooted, polytomies, zero-length branches,
// ultrametric and not) the same counts of permutations at least as extreme
// as the tests on the tree's distance matrix give for the same seed and
// simulation, under every alternative, with values that tie often and with a
// class of every pair, in which every permutation ties; and the same counts
// whatever the number of permutations summed side by side and however they
// are shared out over threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "RandomTrees.h"
#include "SharedWork.h"
#include "companion/study/ClassRules.h"
#include "companion/study/PartnerLists.h"
#include "companion/study/PermutationP.h"
#include "companion/study/RandomStream.h"
#include "companion/study/TreeClasses.h"
#include "companion/study/TreePermutations.h"
#include "companion/tree/PatristicDistances.h"
#include "companion/tree/TreeFile.h"

using namespace vardelm;
using vardelm::testing::randomTree;
using vardelm::testing::TreeCase;

namespace {

constexpr Alternative kAlternatives[] = {Alternative::twoSided, Alternative::greater, Alternative::less};

std::vector<std::size_t> tipOrder(const std::size_t n) {
    std::vector<std::size_t> tips(n);
    for (std::size_t s = 0; s < n; ++s) tips[s] = s;
    return tips;
}

TEST(TreePermutations, CountsOfFourTipsByHand) {
    // Two cherries, (0,1) and (2,3), at distance 2 within and 4 across, with
    // the values 1 .. 4: z = -1.5, -0.5, 0.5, 1.5, sum of squares 5, N = 4,
    // E = -1/3. A permutation pairs the values off into the cherries in one of
    // three ways, eight permutations each:
    //   {1,2}{3,4}: within G = 0.75 + 0.75 = 1.5, across G = -2.5 - 1.5 = -4,
    //   {1,3}{2,4}: within -1.5, across -1;   {1,4}{2,3}: within -2.5, across 0,
    // (the sum over all pairs is ((sum z)^2 - sum z^2) / 2 = -2.5). Within, I =
    // 4 G / (2 x 5): observed 0.6, the others -0.6 and -1; across, I = 4 G /
    // (4 x 5): observed -0.8, the others -0.2 and 0. So the permutations that
    // keep the observed pairing, and they alone, are at least as extreme,
    // tying exactly, except where the alternative looks away: all are as
    // extreme within for `less`, across for `greater`.
    const Tree tree = parseTree("((a:1,b:1):1,(c:1,d:1):1);", "cherries");
    const ClassLimits limits = ownClassLimits({0, 3, 5});
    const TreeClasses classes = treeClasses(tree, tipOrder(4), limits);
    const std::vector<double> values = {1, 2, 3, 4};
    constexpr std::uint64_t kPermutations = 999, kSeed = 77, kSimulation = 3;

    // The pairing of each permutation of the stream of (seed, simulation).
    RandomStream stream = randomStreamFor(kSeed, kSimulation);
    std::uint64_t observedPairing = 0;
    std::vector<std::uint32_t> order(4);
    for (std::uint64_t k = 0; k < kPermutations; ++k) {
        drawPermutation(stream, order);
        // Species 0 and 1 keep values of one cherry.
        observedPairing += (order[0] < 2) == (order[1] < 2);
    }
    EXPECT_GT(observedPairing, 250u);
    EXPECT_LT(observedPairing, 420u);

    struct Case {
        Alternative alternative;
        std::uint64_t within, across;
    };
    const Case cases[] = {{Alternative::twoSided, observedPairing, observedPairing},
                          {Alternative::greater, observedPairing, kPermutations},
                          {Alternative::less, kPermutations, observedPairing}};
    TreeSumsWork work;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(alternativeName(c.alternative)));
        const std::vector<PermutationResult> results = treePermutationPValues(
            classes, values, kPermutations, kSeed, kSimulation, c.alternative, kTreeSimulationLanes, work);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_NEAR(results[0].observedI, 0.6, 1e-15);
        EXPECT_NEAR(results[1].observedI, -0.8, 1e-15);
        EXPECT_EQ(results[0].asExtreme, c.within);
        EXPECT_EQ(results[1].asExtreme, c.across);
        EXPECT_EQ(results[0].p, static_cast<double>(c.within + 1) / (kPermutations + 1));
        EXPECT_EQ(results[0].permutations, kPermutations);
    }
}

// Values of one kind: normal, whole numbers 0 .. 3 (so that many
// permutations give the observed I exactly or within rounding), or all equal.
enum class Values { normal, fewWholeNumbers, constant };

std::vector<double> valuesOf(const Values kind, const std::size_t n, std::mt19937_64& random) {
    std::vector<double> values(n, 2.5);
    std::normal_distribution<double> normal(10.0, 3.0);
    for (double& v : values) {
        if (kind == Values::normal) v = normal(random);
        if (kind == Values::fewWholeNumbers) v = static_cast<double>(random() % 4);
    }
    return values;
}

TEST(TreePermutations, EqualTheTestsOnTheMatrixOnRandomTrees) {
    const TreeCase cases[] = {
        {"binary, rooted", 90, 0.0, 0.0, false, false},
        {"binary, unrooted", 120, 0.0, 0.0, false, true},
        {"polytomies, zero branches", 150, 0.3, 0.2, false, false},
        {"ultrametric, binary", 110, 0.0, 0.0, true, false},
        {"ultrametric, polytomies, zero branches", 140, 0.3, 0.15, true, true},
        {"large polytomies", 80, 0.8, 0.0, false, false},
        {"seven tips, polytomies", 7, 0.5, 0.0, true, false},
    };
    std::mt19937_64 random(20270104);
    std::uint64_t simulation = 0;
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Tree tree = randomTree(c, random);
        const std::size_t n = tree.tipNode.size();
        std::vector<std::size_t> tipOfSpecies = tipOrder(n);
        std::shuffle(tipOfSpecies.begin(), tipOfSpecies.end(), random);
        const DistanceMatrix matrix = reorderedDistances(patristicDistances(tree), tipOfSpecies);

        // Limits at distances that pairs have, and between; and one class of every pair.
        std::vector<double> sample{0.0, 0.5};
        for (int k = 0; k < 10; ++k) {
            const std::size_t a = random() % n, b = random() % n;
            if (a != b) sample.push_back(matrix.at(a, b));
        }
        std::sort(sample.begin(), sample.end());
        sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
        const double largest = *std::max_element(matrix.values.begin(), matrix.values.end());
        for (const ClassLimits& limits : {ownClassLimits(sample), ownClassLimits({0.0, largest})}) {
            const bool everyPair = limits.classes() == 1;
            SCOPED_TRACE(everyPair ? "one class of every pair" : "classes at the pairs' distances");
            const TreeClasses byNode = treeClasses(tree, tipOfSpecies, limits);
            const ClassSorting sorting = sortIntoClasses(matrix.values, n, limits);
            const std::vector<PartnerLists> lists = partnerListsOf(n, sorting.classes);
            if (everyPair) {
                ASSERT_EQ(sorting.classes[0].pairs, n * (n - 1) / 2);
            }
            for (const Values kind : {Values::normal, Values::fewWholeNumbers, Values::constant}) {
                const std::vector<double> values = valuesOf(kind, n, random);
                for (const Alternative alternative : kAlternatives) {
                    ++simulation;
                    SCOPED_TRACE("values " + std::to_string(static_cast<int>(kind)) + ", " +
                                 std::string(alternativeName(alternative)));
                    const std::uint64_t permutations = 97 + simulation % 5, seed = 1000 + simulation % 3;
                    const std::vector<PermutationResult> onMatrix =
                        randomPermutationPValues(lists, values, permutations, seed, simulation, alternative);
                    TreeSumsWork work;
                    const struct {
                        std::size_t lanes;
                        ParallelWork threads;
                    } ways[] = {{1, {}},
                                {3, {}},
                                {kTreeSimulationLanes, {}},
                                {1, vardelm::testing::inReverse(3)},
                                {3, vardelm::testing::onThreads(4)},
                                {kTreeSimulationLanes, vardelm::testing::onThreads(2)}};
                    for (const auto& [lanes, threads] : ways) {
                        const std::vector<PermutationResult> ours = treePermutationPValues(
                            byNode, values, permutations, seed, simulation, alternative, lanes, work, {}, threads);
                        ASSERT_EQ(ours.size(), onMatrix.size());
                        for (std::size_t k = 0; k < ours.size(); ++k) {
                            const PermutationResult& m = onMatrix[k];
                            SCOPED_TRACE("class " + std::to_string(k) + ", " + std::to_string(lanes) + " lanes, " +
                                         std::to_string(threads.threads) + " threads");
                            EXPECT_EQ(ours[k].tested, m.tested);
                            EXPECT_EQ(ours[k].tested, kind != Values::constant && sorting.classes[k].pairs > 0);
                            EXPECT_EQ(ours[k].asExtreme, m.asExtreme);
                            EXPECT_EQ(ours[k].p, m.p);
                            EXPECT_EQ(ours[k].permutations, m.permutations);
                            EXPECT_NEAR(ours[k].observedI, m.observedI, 1e-12 * std::fabs(m.observedI) + 1e-15);
                            // In a class of every pair I is E under every permutation: all tie.
                            if (everyPair && m.tested) {
                                EXPECT_EQ(ours[k].asExtreme, permutations);
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
