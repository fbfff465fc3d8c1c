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
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "companion/study/ClassMoran.h"
#include "companion/study/ClassRules.h"
#include "companion/study/Deviations.h"
#include "companion/study/TreeClasses.h"
#include "companion/tree/PatristicDistances.h"
#include "core/ParallelWork.h"
#include "RandomTrees.h"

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
        for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                        kTreeSimulationLanes}) {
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

}  // namespace
