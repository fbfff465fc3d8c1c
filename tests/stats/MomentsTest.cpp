/*
 * Checks the moments of simulations small enough to work out by hand. The fixture stores the
 * values, their running sum and the mean, and computeMoments then fills in the deviations, their
 * powers, the kurtosis and the pair products, so the mean must be in place before it is called.
 * Failures are compared by number through failureOf. The last tests follow the pair walk, alone
 * and inside computeMoments.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "StatsFixture.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

TEST(Moments, OfOneTwoThreeFourTen) {
    StatsRun run = makeStatsRun({{1, 2, 3, 4, 10}}, uniformDistances(5, 0.5f), {0, 1});
    AnalysisTables& t = run.tables;
    // The mean 20 / 5 is whole, so the deviations and their powers are exact and can be compared
    // with plain equality.
    EXPECT_EQ(cellValue(t.sum, 1), 20.0f);
    EXPECT_EQ(cellValue(t.mean, 1), 4.0f);

    computeMoments(t, 1, 5);
    const Real deviations[] = {-3, -2, -1, 0, 6};
    for (int a = 1; a <= 5; ++a) {
        const Real z = deviations[a - 1];
        EXPECT_EQ(cellValue(t.deviations, 1, a), z);
        EXPECT_EQ(cellValue(t.squares, 1, a), z * z);
        EXPECT_EQ(cellValue(t.fourthPowers, 1, a), z * z * z * z);
    }
    EXPECT_EQ(cellValue(t.sumSquares, 1), 50.0f);
    EXPECT_EQ(cellValue(t.sumFourthPowers, 1), 1394.0f);
    // N Q4 / Q2 squared: 5 * 1394 / 2500 = 2.788.
    EXPECT_EQ(cellValue(t.kurtosis, 1), 2.788f);

    // Products of two deviations: -3 * -2 = 6, and -3 * 6 = -18 for species 1 and 5.
    EXPECT_EQ(cellValue(t.crossProducts, 1, 2), 6.0f);
    EXPECT_EQ(cellValue(t.crossProducts, 1, 5), -18.0f);
    EXPECT_EQ(cellValue(t.crossProducts, 4, 5), 0.0f);
    EXPECT_EQ(cellValue(t.crossProducts, 2, 1), 0.0f);  // only a < b is written
    EXPECT_EQ(cellValue(t.crossProducts, 3, 3), 0.0f);
}

TEST(Moments, NextSimulationReplacesTheCrossProducts) {
    StatsRun run = makeStatsRun({{1, 2, 3}, {5, 5, 8}}, uniformDistances(3, 0.5f), {0, 1});
    computeMoments(run.tables, 1, 3);
    EXPECT_EQ(cellValue(run.tables.crossProducts, 1, 3), -1.0f);
    // The cross products have no simulation index, so this call overwrites those of simulation 1,
    // while the sums are kept per simulation.
    computeMoments(run.tables, 2, 3);
    // Deviations of simulation 2 are -1, -1, 2.
    EXPECT_EQ(cellValue(run.tables.crossProducts, 1, 2), 1.0f);
    EXPECT_EQ(cellValue(run.tables.crossProducts, 1, 3), -2.0f);
    EXPECT_EQ(cellValue(run.tables.crossProducts, 2, 3), -2.0f);
    EXPECT_EQ(cellValue(run.tables.sumSquares, 1), 2.0f);  // simulation 1 is kept
    EXPECT_EQ(cellValue(run.tables.sumSquares, 2), 6.0f);
}

TEST(Moments, EqualValuesFailAtTheKurtosis) {
    StatsRun run = makeStatsRun({{3, 3, 3, 3}}, uniformDistances(4, 0.5f), {0, 1});
    // All deviations are 0, so the kurtosis is 0 / 0, which is failure 6.
    EXPECT_EQ(failureOf([&] { computeMoments(run.tables, 1, 4); }), 6);
    EXPECT_EQ(cellValue(run.tables.sumSquares, 1), 0.0f);
}

TEST(Moments, ZeroSpeciesFailsAtTheMean) {
    EXPECT_EQ(failureOf([] { (void)simulationMean(0.0f, 0.0f); }), 6);
    EXPECT_EQ(simulationMean(7.0f, 2.0f), 3.5f);
}

TEST(Moments, PairWalkVisitsEveryPairInOrderOnce) {
    // With two species the walk's first pair is also its last.
    for (const int n : {2, 3, 5}) {
        std::vector<std::pair<int, int>> expected;
        for (int a = 1; a < n; ++a)
            for (int b = a + 1; b <= n; ++b) expected.emplace_back(a, b);
        std::vector<std::pair<int, int>> visited;
        walkPairs(static_cast<Real>(n),
                  [&](Real a, Real b) { visited.emplace_back(static_cast<int>(a), static_cast<int>(b)); });
        EXPECT_EQ(visited, expected) << n;
    }
}

// A species count that is not a whole number never meets the walk's end
// condition; the walk runs off the tables and stops with failure 9 instead
// of looping.
TEST(Moments, PairWalkNonWholeSpeciesCountStopsAtTheTableBound) {
    for (const Real n : {2.5f, 2.6f, 3.4f}) {
        const int rounded = toIndex(n);
        std::vector<Real> values;
        // Unequal values keep the sum of squares above 0, so failure 6 cannot come in place of the
        // 9.
        for (int a = 1; a <= rounded; ++a) values.push_back(static_cast<Real>(a * a));
        StatsRun run = makeStatsRun({values}, uniformDistances(rounded, 0.5f), {0, 1});
        run.species = n;
        // The fixture divided by the rounded count, so the mean is formed again from n.
        cell(run.tables.mean, 1) = simulationMean(cellValue(run.tables.sum, 1), n);
        EXPECT_EQ(failureOf([&] { computeMoments(run.tables, 1, n); }), 9) << n;
    }
}

}  // namespace
