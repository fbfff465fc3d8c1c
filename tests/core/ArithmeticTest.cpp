/*
 * Checks the arithmetic at its edges: powers, roots, division, storing and index conversion.
 * Operations give a wider intermediate result, and roundToReal makes it a Real, which is where
 * overflow of a stored value shows. Failures are compared by number through failureOf, with 0 for
 * none.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "core/Arithmetic.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

struct PowerCase {
    Real base;
    Real exponent;
    Real expected;
};

TEST(Arithmetic, PowerEdgeValuesStoredExactly) {
    const PowerCase cases[] = {
        {0.0f, -0.0f, 1.0f},   {-0.0f, -0.0f, 1.0f}, {-7.0f, -0.0f, 1.0f},  {5.0f, 0.0f, 1.0f},
        {-3.0f, 2.0f, 9.0f},   {-2.0f, 3.0f, -8.0f}, {-2.0f, -1.0f, -0.5f}, {-3.0f, 4.0f, 81.0f},
        {6.0f, 4.0f, 1296.0f}, {0.0f, 2.0f, 0.0f},   {-0.0f, 4.0f, 0.0f},   {2500.0f, 2.0f, 6250000.0f},
        {4.0f, -1.0f, 0.25f},  {0.25f, 0.5f, 0.5f},  {1.0f, 1e30f, 1.0f},
    };
    for (const PowerCase& c : cases) {
        const Real result = roundToReal(power(c.base, c.exponent));
        EXPECT_EQ(result, c.expected) << c.base << " ^ " << c.exponent;
        // EXPECT_EQ takes -0 and 0 as equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(result), std::signbit(c.expected)) << c.base << " ^ " << c.exponent;
    }
}

TEST(Arithmetic, PowerFailuresOutsideTheDomainAndOnOverflow) {
    // The fourth power of 2^32 is 2^128, just beyond the largest finite Real, and a negative base
    // overflows the same way.
    const Real twoTo32 = 0x1p32f;
    // A negative base is refused with 5 for a fractional exponent, and also for 2^64 although that
    // is whole. Zero to a negative power is 5 too, not a division failure.
    const struct {
        Real base;
        Real exponent;
        int failure;
    } cases[] = {
        {-4.0f, 0.5f, 5},    {-8.0f, 1.0f / 3.0f, 5}, {0.0f, -1.0f, 5},   {-0.0f, -1.0f, 5},   {-2.0f, 2.5f, 5},
        {-2.0f, 0x1p64f, 5}, {-2.0f, -0.5f, 5},       {twoTo32, 4.0f, 6}, {-twoTo32, 4.0f, 6}, {2.0f, 20000.0f, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { (void)roundToReal(power(c.base, c.exponent)); }), c.failure)
            << c.base << " ^ " << c.exponent;
    // Just below the limit the fourth power still fits.
    EXPECT_EQ(failureOf([&] { (void)roundToReal(power(0x1.fffffcp31f, 4.0f)); }), 0);
}

TEST(Arithmetic, PowerHugeNegativeExponentGivesZeroWithoutFailure) {
    // Both powers equal 2^-40000, too small even for the wider type, and the result is a plain
    // zero.
    EXPECT_EQ(roundToReal(power(2.0f, -40000.0f)), 0.0f);
    EXPECT_EQ(roundToReal(power(0.5f, 40000.0f)), 0.0f);
}

TEST(Arithmetic, PowerHalfPowerAndSquareRootAgreeOnStore) {
    // The two are compared after storing, since their wider results may differ in the last bits.
    for (const Real x : {2.0f, 3.0f, 0.1f, 1e-30f, 12345.678f})
        EXPECT_EQ(roundToReal(power(x, 0.5f)), roundToReal(squareRoot(x))) << x;
}

TEST(Arithmetic, SquareRootZerosKeepTheirSignAndNegativesFail) {
    const Real negativeZero = roundToReal(-Extended{0.0f});
    EXPECT_TRUE(std::signbit(roundToReal(squareRoot(negativeZero))));
    EXPECT_FALSE(std::signbit(roundToReal(squareRoot(0.0f))));
    EXPECT_EQ(roundToReal(squareRoot(16.0f)), 4.0f);
    EXPECT_EQ(failureOf([] { (void)squareRoot(-1.0f); }), 5);
    // The smallest subnormal below zero is still negative and fails, while -0 passes: the value
    // decides, not the sign bit.
    EXPECT_EQ(failureOf([] { (void)squareRoot(-0x1p-149f); }), 5);
}

TEST(Arithmetic, DivideZeroDivisorFailures) {
    // Zero divided by zero is 6 and anything else divided by zero is 11; the sign of either zero
    // does not matter.
    EXPECT_EQ(failureOf([] { (void)divide(0.0f, 0.0f); }), 6);
    EXPECT_EQ(failureOf([] { (void)divide(-0.0f, 0.0f); }), 6);
    EXPECT_EQ(failureOf([] { (void)divide(0.0f, -0.0f); }), 6);
    EXPECT_EQ(failureOf([] { (void)divide(1.0f, 0.0f); }), 11);
    EXPECT_EQ(failureOf([] { (void)divide(-1.0f, -0.0f); }), 11);
    // A product with a zero factor is a zero divisor.
    EXPECT_EQ(failureOf([] { (void)divide(1.0f, Extended{3.0f} * 0.0f); }), 11);
    EXPECT_EQ(roundToReal(divide(1.0f, 4.0f)), 0.25f);
}

TEST(Arithmetic, StoreRoundsOnceToNearestEven) {
    // Reals just above 1 are 2^-23 apart, so 2^-24 is half a step. In the third case, rounding to
    // double first would drop the 2^-60 and turn the value into a tie that goes down to 1, so the
    // store has to round once.
    EXPECT_EQ(roundToReal(1.0L + 0x1p-24L), 1.0f);                        // tie, down to even
    EXPECT_EQ(roundToReal(1.0L + 0x3p-24L), 1.0f + 0x1p-22f);             // tie, up to even
    EXPECT_EQ(roundToReal(1.0L + 0x1p-24L + 0x1p-60L), 1.0f + 0x1p-23f);  // just above the tie
    EXPECT_EQ(roundToReal(0x1.fffffefp127L), FLT_MAX);
}

TEST(Arithmetic, StoreOverflowFailsAndUnderflowIsSilent) {
    // This value is halfway between FLT_MAX and 2^128, and the tie goes to the even side, which is
    // 2^128.
    EXPECT_EQ(failureOf([] { (void)roundToReal(0x1.ffffffp127L); }), 6);  // rounds up past FLT_MAX
    EXPECT_EQ(failureOf([] { (void)roundToReal(-0x1p128L); }), 6);
    const struct {
        Extended value;
        Real expected;
    } cases[] = {
        {0x1p-150L, 0.0f},  // half the smallest subnormal: tie to zero
        {-0x1p-150L, -0.0f},        {0x1p-170L, 0.0f}, {0x1.8p-150L, 0x1p-149f},  // above the half
        {0x1.8p-140L, 0x1.8p-140f},                                               // a subnormal kept exactly
    };
    for (const auto& c : cases) {
        // Starts at 1, which no case expects, so a store that never happened cannot pass.
        Real result = 1.0f;
        EXPECT_EQ(failureOf([&] { result = roundToReal(c.value); }), 0);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(std::signbit(result), std::signbit(c.expected));
    }
}

TEST(Arithmetic, StoreNegatedZeroKeepsItsSignAndEqualsZero) {
    const Real negativeZero = roundToReal(-Extended{roundToReal(0.0f)});
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_TRUE(negativeZero == 0.0f);
    EXPECT_FALSE(negativeZero < 0.0f);
}

TEST(Arithmetic, ToIndexRoundsTiesToEvenWithinSixteenBits) {
    // The range applies to the rounded value: -32768.5 ties to the even -32768 and fits.
    const struct {
        Extended value;
        int expected;
    } cases[] = {
        {2.5L, 2}, {3.5L, 4},         {-0.5L, 0},        {-1.5L, -2},         {0.4999L, 0},
        {7.0L, 7}, {32767.0L, 32767}, {32767.4L, 32767}, {-32768.5L, -32768}, {-32768.0L, -32768},
    };
    for (const auto& c : cases) EXPECT_EQ(toIndex(c.value), c.expected) << static_cast<double>(c.value);
    // 32767.5 ties to 32768 and -32768.6 rounds to -32769, so both fall just outside the range and
    // fail with 6.
    for (const Extended bad : {32767.5L, 32768.0L, -32768.6L, -32769.0L, 1e30L})
        EXPECT_EQ(failureOf([&] { (void)toIndex(bad); }), 6) << static_cast<double>(bad);
}

}  // namespace
