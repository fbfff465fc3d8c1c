// The Real that a power of a Real becomes when it is stored, roundToReal(power(x,
// y)), as the moments (y = 4 and 2) and the standard deviation (y = 1/2) form
// it: literally, or without the logarithm and the power of two where that
// is sure to give the same Real.
#pragma once

#include <bit>
#include <cstdint>

#include "core/Arithmetic.h"

namespace vardelm {

// roundToReal(power(base, exponent)).
Real storedPower(Real base, Real exponent);

// The Real nearest `close`, a double within 2^-53 (relative) of an exact
// power, when no boundary between two Reals lies within 2^-50 of `close`
// (8 units of its last bit): every value that close then rounds to that
// Real, the power operation's among them. (`power` is within far less than
// 2^-51 of the exact power: its logarithm and power of two are accurate to
// a few units of 2^-64, and the exponent times the logarithm stays below
// 2^10 in magnitude; so it is within 2^-50 of `close`.) -1 when a boundary
// is that close, and outside 2^-126 (included) up to 2^126 (not included),
// where the stored value may be subnormal, zero or beyond range.
inline Real nearestSafely(const double close) {
    const auto pattern = std::bit_cast<std::uint64_t>(close);
    // The sign and the biased exponent: from 2^-126 up to 2^126 the sign is
    // 0 and the exponent from 1023 - 126 to 1023 + 125.
    if ((pattern >> 52) - (1023 - 126) >= 252u) return -1.0f;
    // A Real keeps the top 23 of the 52 bits after the leading 1; halfway
    // between two Reals the 29 bits below are 2^28.
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 28;
    constexpr std::uint64_t kMargin = 8;
    const std::uint64_t below = pattern & ((kHalf << 1) - 1);
    if (below - (kHalf - kMargin) <= 2 * kMargin) return -1.0f;
    return static_cast<Real>(close);
}

// storedPower(base, 2): the square is exact in a double (48 bits at most).
inline Real storedSquare(const Real base) {
    const Real nearest = nearestSafely(static_cast<double>(base) * base);
    return nearest >= 0 ? nearest : storedPower(base, 2.0f);
}

// storedPower(base, 4): the square of the exact square, rounded once (no
// double overflows or underflows here: a Real's fourth power lies between
// 2^-600 and 2^512).
inline Real storedFourthPower(const Real base) {
    const double square = static_cast<double>(base) * base;
    const Real nearest = nearestSafely(square * square);
    return nearest >= 0 ? nearest : storedPower(base, 4.0f);
}

// storedPower(base, 1/2): the square root, correctly rounded to a double.
inline Real storedHalfPower(const Real base) {
    const Real nearest = base > 0 ? nearestSafely(std::sqrt(static_cast<double>(base))) : -1.0f;
    return nearest >= 0 ? nearest : storedPower(base, 0.5f);
}

// The same Real as storedPower, cheaper for the exponents 2, 4 and 1/2.
inline Real storedPowerDirect(const Real base, const Real exponent) {
    if (exponent == 2.0f) return storedSquare(base);
    if (exponent == 4.0f) return storedFourthPower(base);
    if (exponent == 0.5f) return storedHalfPower(base);
    return storedPower(base, exponent);
}

// Either of the two.
using StoredPower = Real (*)(Real base, Real exponent);

}  // namespace vardelm
