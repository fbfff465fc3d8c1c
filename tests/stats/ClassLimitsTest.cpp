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

// Limits 0, 1, 2 give class 1 = [0.003, 1) and class 2 = [1, 2). Only the
// upper triangle counts: the lower one holds distances that would fall into
// class 1 if it were read.
}  // namespace
