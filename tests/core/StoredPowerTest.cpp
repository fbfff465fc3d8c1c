// The cheaper stored power against the literal one: the same Real, or the
// same failure, for every base tried: random Reals of every magnitude and
// sign, bases whose power is exactly halfway between two Reals or next to
// such a point, and bases whose power overflows, underflows or is refused.
#include "core/StoredPower.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/Failures.h"

using namespace vardelm;

namespace {

struct Result {
    int failure = 0;
    std::uint32_t bits = 0;
    bool operator==(const Result&) const = default;
};

Result resultOf(const StoredPower powers, const Real base, const Real exponent) {
    Result result;
    result.failure = failureOf([&] { result.bits = std::bit_cast<std::uint32_t>(powers(base, exponent)); });
    return result;
}

void expectSame(const Real base, const Real exponent) {
    ASSERT_EQ(resultOf(storedPowerDirect, base, exponent), resultOf(storedPower, base, exponent))
        << base << " ^ " << exponent << " (bits " << std::bit_cast<std::uint32_t>(base) << ")";
}

TEST(StoredPower, GivesTheLiteralRealOrFailure) {
    std::vector<Real> bases = {0.0f,    -0.0f,   1.0f,   -1.0f,  2.0f,   0.5f,    3.0f,   -3.0f,           1e10f,
                               -1e10f,  1e20f,   1e-10f, 1e-20f, 1e-30f, 3.4e38f, 1e-45f, 1.17549435e-38f, 65536.0f,
                               4097.0f, -4097.0f};
    // Whole numbers of 12 to 13 bits: their squares need 24 to 26 bits and
    // many lie exactly halfway between two Reals; their fourth powers too.
    for (int k = 2000; k < 10000; k += 7) bases.push_back(static_cast<Real>(k));
    // Halves of two neighbouring Reals, squared back: square roots next to a boundary.
    std::mt19937 random(20261223);
    for (int k = 0; k < 2000; ++k) {
        const Real a = std::bit_cast<Real>(static_cast<std::uint32_t>(random() % 0x7F000000u));
        const double mid = (static_cast<double>(a) + static_cast<double>(std::nextafter(a, 1e38f))) / 2;
        const auto square = static_cast<Real>(mid * mid);
        for (Real x = std::nextafter(square, 0.0f), k2 = 0; k2 < 3; ++k2, x = std::nextafter(x, 1e38f))
            bases.push_back(x);
    }
    // Random patterns of every finite Real.
    for (int k = 0; k < 100000; ++k) {
        const Real x = std::bit_cast<Real>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(x)) bases.push_back(x);
    }
    for (const Real exponent : {4.0f, 2.0f, 0.5f, 3.0f, -1.0f})
        for (const Real base : bases) expectSame(base, exponent);
}

// The check itself, on values placed at known distances from a boundary
// between two Reals: k units of the last bit of the double (2^-52 at 1)
// away from it. Within 8 units it gives up; beyond, it gives the Real on
// that side. Only 2^-126 up to 2^126 (not included), where every stored
// value is normal and finite.
TEST(StoredPower, NearestSafelyFromADoubleGivesUpWithinItsMargin) {
    const struct {
        double boundary;
        double unit;
        Real below, above;
    } boundaries[] = {
        {1.0 + 0x3p-24, 0x1p-52, 1.0f + 0x1p-23f, 1.0f + 0x1p-22f},
        {2.0 - 0x1p-24, 0x1p-52, 2.0f - 0x1p-23f, 2.0f},
        {0x1p-100 + 0x3p-124, 0x1p-152, 0x1p-100f + 0x1p-123f, 0x1p-100f + 0x1p-122f},
        {0x1p100 - 0x1p75, 0x1p47, 0x1p100f - 0x1p76f, 0x1p100f},
    };
    for (const auto& b : boundaries) {
        for (const int k : {0, 1, 5, 8}) {
            EXPECT_EQ(nearestSafely(b.boundary + k * b.unit), -1.0f) << b.boundary << " + " << k;
            EXPECT_EQ(nearestSafely(b.boundary - k * b.unit), -1.0f) << b.boundary << " - " << k;
        }
        EXPECT_EQ(nearestSafely(b.boundary + 9 * b.unit), b.above) << b.boundary;
        EXPECT_EQ(nearestSafely(b.boundary - 9 * b.unit), b.below) << b.boundary;
    }
    const struct {
        double close;
        Real expected;
    } range[] = {
        {0x1p-126, 0x1p-126f}, {0x1p126, -1.0f}, {0x1p126 - 0x1p74, 0x1p126f},     {0x1p-126 - 0x1p-170, -1.0f},
        {0.0, -1.0f},          {-1.0, -1.0f},    {0x1p-126 + 0x1p-152, 0x1p-126f}, {0x1p-600, -1.0f}};
    for (const auto& r : range) EXPECT_EQ(nearestSafely(r.close), r.expected) << r.close;
}

}  // namespace
