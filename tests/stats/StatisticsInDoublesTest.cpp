// The statistics of a class formed in doubles against the extended formulas:
// whenever the doubles give their Reals, they must be the Reals those
// formulas store, and those formulas must not fail. Random classes of every
// scale, and classes whose I lies exactly halfway between two Reals or whose
// variance nearly cancels, where only the margin keeps the two apart.
#include "classic/stats/StatisticsInDoubles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "support/Failures.h"

using namespace vardelm;

namespace {

struct ClassInput {
    Real species, s0, s2, h, g, q2, kurtosis;
};

struct Tally {
    int inDoubles = 0;
    int refused = 0;       // of classes whose formulas fail too
    int refusedSound = 0;  // of classes whose formulas store their Reals
};

std::string describe(const ClassInput& c) {
    return "N " + std::to_string(c.species) + " S0 " + std::to_string(c.s0) + " S2 " + std::to_string(c.s2) + " H " +
           std::to_string(c.h) + " G " + std::to_string(c.g) + " Q2 " + std::to_string(c.q2) + " B2 " +
           std::to_string(c.kurtosis);
}

std::uint32_t bitsOf(const Real x) { return std::bit_cast<std::uint32_t>(x); }

// The extended formulas in the order of the evaluation, then the doubles.
void expectSameStatistics(const ClassInput& c, Tally& tally) {
    Real mi = 0, v = 0, sd = 0, z = 0;
    VarianceTerms terms;
    Real expected = 0, t6 = 0;
    bool termsFormed = false;
    const int failure = failureOf([&] {
        mi = moranI(c.g, c.q2, c.s0, c.species);
        expected = expectedMoranI(c.species);
        const Real s1 = s1Of(c.h);
        terms = varianceTerms(c.species, c.s0, c.s2, s1);
        t6 = varianceOffset(c.species);
        termsFormed = true;
        v = randomisationVariance(c.species, c.kurtosis, terms, t6);
        sd = standardDeviationOf(v);
        z = zScoreOf(mi, expected, v);
    });
    if (!termsFormed) return;  // the terms are kept only once formed
    const ClassFactors factors = classFactors(c.species, c.s0, terms, t6, expected);
    const SimulationFactor scale = simulationFactor(c.species, c.q2);
    ClassStatistics fast;
    if (!factors.usable || !scale.usable || !statisticsInDoubles(factors, scale.scale, c.g, c.kurtosis, fast)) {
        ++(failure != 0 ? tally.refused : tally.refusedSound);
        return;
    }
    ++tally.inDoubles;
    ASSERT_EQ(failure, 0) << describe(c);
    ASSERT_EQ(bitsOf(fast.moranI), bitsOf(mi)) << describe(c);
    ASSERT_EQ(bitsOf(fast.variance), bitsOf(v)) << describe(c);
    ASSERT_EQ(bitsOf(fast.standardDeviation), bitsOf(sd)) << describe(c);
    ASSERT_EQ(bitsOf(fast.zScore), bitsOf(z)) << describe(c);
}

struct Draws {
    std::mt19937 random{20261223};
    Real uniform(const double low, const double high) {
        return static_cast<Real>(std::uniform_real_distribution<double>(low, high)(random));
    }
    // A Real of magnitude 2^low to 2^high, of either sign when asked.
    Real spread(const int low, const int high, const bool eitherSign) {
        const Real x = std::ldexp(uniform(1.0, 2.0), std::uniform_int_distribution<int>(low, high)(random));
        return eitherSign && (random() & 1) != 0 ? -x : x;
    }
    int upTo(const int low, const int high) { return std::uniform_int_distribution<int>(low, high)(random); }
};

// Classes as runs make them (counts, sums of squared counts) and as any
// table could hold them: from the subnormals to near the largest Real.
TEST(StatisticsInDoubles, GiveTheRealsOfTheExtendedFormulas) {
    Draws draw;
    Tally tally;
    for (int k = 0; k < 200000; ++k) {
        ClassInput c{};
        const int n = draw.upTo(0, 3) == 0 ? draw.upTo(2, 8) : draw.upTo(9, 8000);
        c.species = static_cast<Real>(n);
        if (k % 4 != 0) {
            const int pairs = draw.upTo(0, n * (n - 1) / 2);
            c.s0 = static_cast<Real>(2 * pairs);
            c.h = c.s0 * 4;
            c.s2 = static_cast<Real>(4.0 * pairs * (1.0 + draw.uniform(0, 2 * n)));
            c.g = draw.spread(-20, 20, true);
            c.q2 = draw.spread(-10, 30, false);
            c.kurtosis = draw.uniform(1, 3 * n);
        } else {
            c.s0 = draw.spread(-140, 120, false);
            c.s2 = draw.spread(-140, 120, false);
            c.h = draw.spread(-140, 120, false);
            c.g = draw.spread(-149, 127, true);
            c.q2 = draw.spread(-149, 127, false);
            c.kurtosis = draw.spread(-149, 127, true);
        }
        expectSameStatistics(c, tally);
    }
    // Most classes whose formulas succeed go through the doubles (those
    // refused have an I of zero, from a G of zero or far below Q2 S0).
    EXPECT_GT(tally.inDoubles, 75000);
    EXPECT_LT(tally.refusedSound, 2000);
    EXPECT_GT(tally.refused, 50000);
}

// I = G * 1.5 exactly (N 9, Q2 2, S0 6), halfway between two Reals for
// every odd G from 2^23 to 4/3 2^23. Both formats round 1/6 or G/12 on the
// way, to either side of that point: only the margin refuses the doubles
// there. The even G between them give Reals, which the doubles settle.
TEST(StatisticsInDoubles, RefuseAnIHalfwayBetweenTwoReals) {
    Tally tally;
    for (std::uint32_t k = 1; k < 0x200000u; k += 97) {
        const Real g = static_cast<Real>(0x800000u + k);
        for (const Real scaleOfG : {1.0f, 0x1p-60f, 0x1p40f})
            expectSameStatistics({9, 6, 24, 24, g * scaleOfG, 2, 1.8f}, tally);
    }
    EXPECT_GT(tally.refusedSound, 0);
    EXPECT_GT(tally.inDoubles, 0);
}

// B2 next to the value that makes N T2 - B2 T4 cancel with T6: the variance
// is then far smaller than its terms, and its bound must follow the terms.
TEST(StatisticsInDoubles, FollowTheTermsOfAVarianceThatCancels) {
    Draws draw;
    Tally tally;
    for (int k = 0; k < 20000; ++k) {
        const int n = draw.upTo(4, 130);
        const int pairs = draw.upTo(1, n * (n - 1) / 2);
        ClassInput c{static_cast<Real>(n),
                     static_cast<Real>(2 * pairs),
                     static_cast<Real>(4.0 * pairs * (1.0 + draw.uniform(0, 2 * n))),
                     static_cast<Real>(8 * pairs),
                     draw.spread(-10, 10, true),
                     draw.spread(-5, 10, false),
                     0};
        const Real s1 = s1Of(c.h);
        const VarianceTerms terms = varianceTerms(c.species, c.s0, c.s2, s1);
        if (terms.t4 == 0 || terms.t5 == 0) continue;
        const double t5 = terms.t5;
        const double cancelling =
            (c.species * static_cast<double>(terms.t2) / t5 + static_cast<double>(varianceOffset(c.species))) /
            (terms.t4 / t5);
        Real b2 = static_cast<Real>(cancelling);
        for (int step = 0; step < 6; ++step, b2 = std::nextafter(b2, -FLT_MAX)) {
            c.kurtosis = b2;
            expectSameStatistics(c, tally);
        }
    }
    EXPECT_GT(tally.inDoubles, 10000);
}

// The check itself, at a boundary between two Reals: accepted only when
// both ends of the interval lie on one side.
TEST(StatisticsInDoubles, RoundSurelyOnlyWhenTheWholeIntervalRoundsAlike) {
    const double boundary = 1.0 + 0x1p-24;  // between 1 and 1 + 2^-23
    const double unit = 0x1p-52;
    Real nearest = 0;
    EXPECT_TRUE(roundsSurely(boundary, 0, nearest));  // an exact value rounds as `roundToReal` rounds it
    EXPECT_EQ(nearest, 1.0f);
    EXPECT_FALSE(roundsSurely(boundary + 4 * unit, 8 * unit, nearest));
    EXPECT_TRUE(roundsSurely(boundary + 9 * unit, 8 * unit, nearest));
    EXPECT_EQ(nearest, 1.0f + 0x1p-23f);
    EXPECT_TRUE(roundsSurely(boundary - 9 * unit, 8 * unit, nearest));
    EXPECT_EQ(nearest, 1.0f);
    EXPECT_FALSE(roundsSurely(-(boundary + 4 * unit), 8 * unit, nearest));
    EXPECT_TRUE(roundsSurely(-(boundary + 9 * unit), 8 * unit, nearest));
    EXPECT_EQ(nearest, -1.0f - 0x1p-23f);
    // Zeros, values next to zero, beyond the largest Real and NaN.
    EXPECT_FALSE(roundsSurely(0, 0, nearest));
    EXPECT_FALSE(roundsSurely(0x1p-160, 0x1p-170, nearest));
    EXPECT_TRUE(roundsSurely(0x1p-140, 0x1p-170, nearest));
    EXPECT_EQ(nearest, 0x1p-140f);
    EXPECT_FALSE(roundsSurely(0x1.ffffffp127, 0x1p70, nearest));
    EXPECT_FALSE(roundsSurely(0x1p129, 0x1p70, nearest));
    EXPECT_TRUE(roundsSurely(FLT_MAX, 0x1p70, nearest));
    EXPECT_EQ(nearest, FLT_MAX);
    EXPECT_FALSE(roundsSurely(std::nan(""), 0, nearest));
}

}  // namespace
