/*
 * Builds the weight table of a distance class for a few species and compares the weights and the
 * sums derived from them with values worked out by hand. The moments are computed first, since the
 * cross products use the deviations, and the weights are cleared before each class is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StatsFixture.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

TEST(ClassWeights, MembershipAtTheLimits) {
    // The typed limits 0, 1, 2 become 0.003, 1, 2. So d12 lies exactly on the lower limit of class
    // 1, d23 just below it, d13 opens class 2, d34 is the last value inside it and d14 is outside
    // both.
    const Real d12 = 0.003f, d13 = 1.0f, d14 = 2.0f, d23 = 0.0029f, d24 = 0.5f, d34 = std::nextafter(2.0f, 0.0f);
    const std::vector<std::vector<Real>> distances = {
        {0, d12, d13, d14},
        {0.5f, 0, d23, d24},
        {0.5f, 0.5f, 0, d34},
        {0.5f, 0.5f, 0.5f, 0},
    };
    StatsRun run = makeStatsRun({{1, 2, 4, 8}}, distances, {0, 1, 2});
    computeMoments(run.tables, 1, 4);
    const int inClass1[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}, {0, 1, 0, 0}};
    const int inClass2[4][4] = {{0, 0, 1, 0}, {0, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 1, 0}};
    for (const int c : {1, 2}) {
        clearClassWeights(run.tables, 4);
        buildClass(run.tables, 1, static_cast<Real>(c), 4);
        const auto& expected = c == 1 ? inClass1 : inClass2;
        for (int a = 1; a <= 4; ++a)
            for (int b = 1; b <= 4; ++b)
                EXPECT_EQ(cellValue(run.tables.classWeights, a, b), expected[a - 1][b - 1])
                    << "class " << c << " (" << a << "," << b << ")";
        // Two pairs per class, each weighted in both directions, give 4.
        EXPECT_EQ(cellValue(run.tables.s0, 1, c), 4.0f);
    }
    // Deviations are -2.75, -1.75, 0.25, 4.25: G of class 2 is z1 z3 + z3 z4.
    EXPECT_EQ(cellValue(run.tables.crossProductSum, 1, 2), -2.75f * 0.25f + 0.25f * 4.25f);
    EXPECT_EQ(cellValue(run.tables.crossProductSum, 1, 1), -2.75f * -1.75f + -1.75f * 4.25f);
    // The table now holds class 2, so pair (1,3) has its product and pair (1,2), a member of class
    // 1, has zero.
    EXPECT_EQ(cellValue(run.tables.weightedCrossProducts, 1, 3), -2.75f * 0.25f);
    EXPECT_EQ(cellValue(run.tables.weightedCrossProducts, 1, 2), 0.0f);
}

// With every weight 1 off the diagonal, the 12 ordered pairs give S0 = 12 and 12 * 4 = 48. Each
// row sums to 3, hence 4 * 9 = 36, and row plus column is 6, hence 4 * 36 = 144.
TEST(ClassWeights, FourSpeciesAllInOneClass) {
    StatsRun run = makeStatsRun({{1, 2, 3, 5}}, uniformDistances(4, 0.5f), {0, 1});
    computeMoments(run.tables, 1, 4);
    clearClassWeights(run.tables, 4);
    buildClass(run.tables, 1, 1, 4);
    AnalysisTables& t = run.tables;
    for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 4; ++b) {
            EXPECT_EQ(cellValue(t.classWeights, a, b), a == b ? 0.0f : 1.0f);
            EXPECT_EQ(cellValue(t.doubledWeightSquares, a, b), a == b ? 0.0f : 4.0f);
        }
    EXPECT_EQ(cellValue(t.s0, 1, 1), 12.0f);
    EXPECT_EQ(cellValue(t.s1Sum, 1, 1), 48.0f);  // S1 = 24
    EXPECT_EQ(cellValue(t.sumSquaredRowSums, 1, 1), 36.0f);
    EXPECT_EQ(cellValue(t.s2, 1, 1), 144.0f);
    // The deviations sum to zero, so the pair products sum to -Q2 / 2.
    EXPECT_EQ(cellValue(t.crossProductSum, 1, 1), -cellValue(t.sumSquares, 1) / 2);
}

// The first limit becomes -1 + 0.002 = -0.998, still below zero, so all three pairs at distance 0
// are members and S0 is 6.
TEST(ClassWeights, DistanceZeroCountsWhenTheFirstLimitIsNegative) {
    StatsRun run = makeStatsRun({{1, 2, 4}}, uniformDistances(3, 0.0f), {-1, 1});
    computeMoments(run.tables, 1, 3);
    clearClassWeights(run.tables, 3);
    buildClass(run.tables, 1, 1, 3);
    EXPECT_EQ(cellValue(run.tables.classWeights, 1, 2), 1.0f);  // 0 to the power -0
    EXPECT_EQ(cellValue(run.tables.s0, 1, 1), 6.0f);
}

}  // namespace
