#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StatsFixture.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

TEST(ClassLimits, FirstLimitGainsOneThousandthPerTypedLimit) {
    StatsRun two = makeStatsRun({}, uniformDistances(2, 1), {0, 1, 2});
    EXPECT_EQ(cellValue(two.tables.classLimits, 1), 0.003f);
    EXPECT_EQ(cellValue(two.tables.classLimits, 2), 1.0f);
    EXPECT_EQ(cellValue(two.tables.classLimits, 3), 2.0f);

    // Six roundings leave the limit one unit in the last place above 0.006.
    StatsRun five = makeStatsRun({}, uniformDistances(2, 1), {0, 1, 2, 3, 4, 5});
    const Real first = cellValue(five.tables.classLimits, 1);
    EXPECT_EQ(first, std::nextafter(0.006f, 1.0f));
    EXPECT_NEAR(first, 0.0060000005178, 1e-12);
}

TEST(ClassLimits, ExponentsAreNegativeZeroForEverySimulationAndClass) {
    AnalysisTables t = createAnalysisTables(3, 2, 4);
    setClassExponents(t, 3, 4);
    for (int i = 0; i <= 3; ++i)
        for (int c = 0; c <= 4; ++c) {
            const Real e = cellValue(t.classExponent, i, c);
            EXPECT_EQ(e, 0.0f);
            EXPECT_EQ(std::signbit(e), i > 0 && c > 0) << i << "," << c;
        }
}

// Counts that are not whole reach their whole part; counts beyond the
// tables' ranges write what fits and fail with 9 at the first cell outside,
// in the order simulation by simulation, class by class.
TEST(ClassLimits, ExponentsReachTheWholePartOfEachCount) {
    struct Case {
        Real simulations, classes;  // the counts the exponents are set for
        int rows, columns;          // the cells (1..rows, 1..columns) set to -0
        int partialRow;             // columns 1..upper2 of this row also set (0: none)
        int failure;
    };
    // The tables are those of NSIM 4 and NDC 3.
    const Case cases[] = {
        {4, 3, 4, 3, 0, 0},       {2.5f, 2.75f, 2, 2, 0, 0}, {0.5f, 3, 0, 0, 0, 0}, {4, 0.9f, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},       {-2, 3, 0, 0, 0, 0},       {4, -1, 0, 0, 0, 0},   {1, 1, 1, 1, 0, 0},
        {5, 3, 4, 3, 0, 9},       {6.5f, 0.5f, 0, 0, 0, 0},  {2, 4, 0, 0, 1, 9},    {4.49f, 3.49f, 4, 3, 0, 0},
        {4.5f, 3.5f, 4, 3, 0, 0},
    };
    for (const Case& c : cases) {
        AnalysisTables t = createAnalysisTables(4, 2, 3);
        const int failure = failureOf([&] { setClassExponents(t, c.simulations, c.classes); });
        EXPECT_EQ(failure, c.failure) << c.simulations << " by " << c.classes;
        for (int i = 0; i <= 4; ++i)
            for (int k = 0; k <= 3; ++k) {
                const bool set = i >= 1 && k >= 1 && ((i <= c.rows && k <= c.columns) || i == c.partialRow);
                const Real e = cellValue(t.classExponent, i, k);
                EXPECT_EQ(e, 0.0f);
                EXPECT_EQ(std::signbit(e), set) << c.simulations << " by " << c.classes << " at " << i << "," << k;
            }
    }
}

// Limits 0, 1, 2 give class 1 = [0.003, 1) and class 2 = [1, 2). Only the
// upper triangle counts: the lower one holds distances that would fall into
// class 1 if it were read.
}  // namespace
