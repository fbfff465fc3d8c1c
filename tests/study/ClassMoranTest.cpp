// Moran's I of one class in doubles against values worked by hand and
// checked with spdep's moran.test (randomisation, adjust.n = FALSE): four
// species with values 1, 2, 3, 4 and the pairs of a path 1-2-3-4, so
// z = -1.5, -0.5, 0.5, 1.5, sum z^2 = 5, b2 = 1.64, G = 1.25, S0 = 6,
// S1 = 12, S2 = 40: I = 1/3, E(I) = -1/3, Var(I) = 8/45, z = sqrt(2.5).
// The same values at any scale or offset give the same statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "companion/study/ClassMoran.h"
#include "companion/study/MoranFormulas.h"

using namespace vardelm;

namespace {

DistanceClass pathOfFour() {
    DistanceClass cls;
    cls.pairList = {{0, 1}, {1, 2}, {2, 3}};
    cls.pairs = 3;
    cls.s0 = 6;
    cls.s1 = 12;
    cls.s2 = 40;
    return cls;
}

void expectRelative(const std::optional<double>& ours, const double reference, const double tolerance) {
    ASSERT_TRUE(ours.has_value());
    EXPECT_NEAR(*ours, reference, tolerance * std::fabs(reference));
}

TEST(ClassMoran, PathOfFourAtAnyScale) {
    struct Case {
        double scale, offset;
    };
    const Case cases[] = {{1, 0},      {1e-200, 0}, {1e200, 0}, {1e-300, 0},   {1e300, 0},
                          {-1e-80, 0}, {1, 1e6},    {1e-3, -5}, {1e250, 1e253}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + ", offset " + std::to_string(c.offset));
        std::vector<double> values;
        for (const double v : {1.0, 2.0, 3.0, 4.0}) values.push_back(c.offset + c.scale * v);
        const MoranResult r = moranOfClass(pathOfFour(), deviationsOf(values.data(), 4), Alternative::greater);
        EXPECT_EQ(r.reason, "");
        // A negative scale turns the values round; the path is symmetric.
        expectRelative(r.i, 1.0 / 3.0, 1e-9);
        expectRelative(r.expected, -1.0 / 3.0, 1e-15);
        expectRelative(r.sd, std::sqrt(8.0 / 45.0), 1e-9);
        expectRelative(r.z, std::sqrt(2.5), 1e-9);
        expectRelative(r.p, 0.056923149003329079, 1e-9);
    }
}

TEST(ClassMoran, NormalPOfEachAlternative) {
    // pnorm in R: the two-sided, upper and lower p of z = sqrt(2.5) and of -z.
    const double z = std::sqrt(2.5);
    EXPECT_NEAR(normalP(z, Alternative::twoSided), 0.11384629800665816, 1e-15);
    EXPECT_NEAR(normalP(z, Alternative::greater), 0.056923149003329079, 1e-15);
    EXPECT_NEAR(normalP(z, Alternative::less), 0.94307685099667093, 1e-15);
    EXPECT_NEAR(normalP(-z, Alternative::less), 0.056923149003329079, 1e-15);
    EXPECT_NEAR(normalP(-z, Alternative::twoSided), 0.11384629800665816, 1e-15);
}

TEST(ClassMoran, MissingStatisticsHaveTheirReasons) {
    DistanceClass pathOfThree;
    pathOfThree.pairList = {{0, 1}, {1, 2}};
    pathOfThree.pairs = 2;
    pathOfThree.s0 = 4;
    pathOfThree.s1 = 8;
    pathOfThree.s2 = 24;
    struct Case {
        std::vector<double> values;
        DistanceClass cls;
        const char* reason;
        bool hasI;
    };
    const Case cases[] = {
        {{5, 5, 5, 5}, pathOfFour(), kConstantValues, false},
        {{1e-310, 1e-310, 1e-310, 1e-310}, pathOfFour(), kConstantValues, false},
        {{1, 2, 3, 4}, DistanceClass{}, kEmptyClass, false},
        {{1, 2, 3}, pathOfThree, kTooFewSpecies, true},
    };
    for (const Case& c : cases) {
        const MoranResult r =
            moranOfClass(c.cls, deviationsOf(c.values.data(), c.values.size()), Alternative::twoSided);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.i.has_value(), c.hasI);
        EXPECT_FALSE(r.sd.has_value());
    }
}

}  // namespace
