#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StatsFixture.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

constexpr Real kFar = 5.0f;   // in no class of limits {0, 1}
constexpr Real kNear = 0.5f;  // in class 1 of limits {0, 1}

// Species 1..n with values; the listed pairs (a < b, from 1) form class 1,
// which is built after the moments.
StatsRun runWithClassPairs(const std::vector<Real>& values, const std::vector<std::vector<int>>& pairs) {
    const int n = static_cast<int>(values.size());
    std::vector<std::vector<Real>> distances = uniformDistances(n, kFar);
    for (const auto& p : pairs)
        distances[static_cast<std::size_t>(p[0] - 1)][static_cast<std::size_t>(p[1] - 1)] = kNear;
    StatsRun run = makeStatsRun({values}, distances, {0, 1});
    computeMoments(run.tables, 1, run.species);
    clearClassWeights(run.tables, run.species);
    buildClass(run.tables, 1, 1, run.species);
    return run;
}

TEST(MoranStatistics, ExpectedValueAndVarianceOffset) {
    EXPECT_EQ(expectedMoranI(5), -0.25f);
    EXPECT_EQ(varianceOffset(5), -1.0f / 16.0f);
    EXPECT_EQ(expectedMoranI(9), -0.125f);
    EXPECT_EQ(expectedMoranI(4), -1.0f / 3.0f);
    EXPECT_EQ(failureOf([] { (void)expectedMoranI(1); }), 5);  // 0 to the power -1
}

// Deviations -3, -2, -1, 0, 6: pairs through species 4 give G = 0.
TEST(MoranStatistics, ZeroCrossProductSumGivesZeroI) {
    StatsRun run = runWithClassPairs({1, 2, 3, 4, 10}, {{1, 4}, {2, 4}, {4, 5}});
    computeMoranStatistics(run.tables, 1, 1, 5);
    const AnalysisTables& t = run.tables;
    EXPECT_EQ(cellValue(t.crossProductSum, 1, 1), 0.0f);
    EXPECT_EQ(cellValue(t.moranI, 1, 1), 0.0f);
    EXPECT_EQ(cellValue(t.s1, 1, 1), 12.0f);
    const Real v = cellValue(t.variance, 1, 1);
    ASSERT_GT(v, 0.0f);
    EXPECT_EQ(cellValue(t.standardDeviation, 1, 1), roundToReal(power(v, 0.5f)));
    EXPECT_EQ(cellValue(t.zScore, 1, 1), roundToReal(0.25L / std::sqrt(Extended{v})));
}

TEST(MoranStatistics, FailuresOfDegenerateClasses) {
    const struct {
        const char* name;
        std::vector<Real> values;
        std::vector<std::vector<int>> pairs;
        int failure;
        bool reachesVariance;
    } cases[] = {
        {"empty class: 0 / 0 in I", {1, 2, 3, 4, 10}, {}, 6, false},
        // With two or three species T5 is 0, and so is the numerator:
        // it vanishes for any such class, and S0 squared is exact here.
        {"two species", {1, 3}, {{1, 2}}, 6, true},
        {"three species, one pair", {1, 2, 7}, {{1, 2}}, 6, true},
        {"three species, two pairs", {1, 2, 7}, {{1, 2}, {2, 3}}, 6, true},
    };
    for (const auto& c : cases) {
        StatsRun run = runWithClassPairs(c.values, c.pairs);
        EXPECT_EQ(failureOf([&] { computeMoranStatistics(run.tables, 1, 1, run.species); }), c.failure) << c.name;
        EXPECT_EQ(cellValue(run.tables.s1, 1, 1) != 0.0f, c.reachesVariance) << c.name;
        EXPECT_EQ(cellValue(run.tables.zScore, 1, 1), 0.0f) << c.name;
    }
}

// Every pair in the class: the exact variance is 0, and the rounding of
// T6 = -1/9 leaves it just below 0, so the half power fails.
TEST(MoranStatistics, NegativeVarianceStopsBeforeTheStandardDeviation) {
    StatsRun run = runWithClassPairs({1, 2, 3, 5}, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}});
    EXPECT_EQ(failureOf([&] { computeMoranStatistics(run.tables, 1, 1, 4); }), 5);
    EXPECT_LT(cellValue(run.tables.variance, 1, 1), 0.0f);
    EXPECT_EQ(cellValue(run.tables.standardDeviation, 1, 1), 0.0f);
    EXPECT_EQ(cellValue(run.tables.moranI, 1, 1), -1.0f / 3.0f);
}

// T5 is 0 for three species; a non-zero numerator makes the variance a
// division by zero. Real classes of three species cannot produce one, so the
// sums are set directly.
TEST(MoranStatistics, ZeroDenominatorWithNonZeroNumeratorIsDivisionByZero) {
    AnalysisTables t = createAnalysisTables(1, 3, 1);
    cell(t.sumSquares, 1) = 1;
    cell(t.kurtosis, 1) = 1;
    cell(t.crossProductSum, 1, 1) = 0.5f;
    cell(t.s0, 1, 1) = 2;
    cell(t.s1Sum, 1, 1) = 8;
    cell(t.s2, 1, 1) = 4;
    EXPECT_EQ(failureOf([&] { computeMoranStatistics(t, 1, 1, 3); }), 11);
}

}  // namespace
