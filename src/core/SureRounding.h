// The Real that an expression stores, found from a double close to it: when
// every value within a known bound of the double rounds to one Real, the
// expression's extended value, which lies within that bound, rounds to it
// too, and so does `roundToReal`.
#pragma once

#include <bit>
#include <cstdint>

#include "core/Arithmetic.h"

namespace vardelm {

// True, with that Real in `nearest`, when every value from `close - error`
// to `close + error` rounds to the same finite Real other than zero.
// Rounding to nearest is monotonic, so it is enough that both ends round to
// it; the ends themselves are rounded to doubles, which moves them by at
// most 2^-53 of their magnitude, so `error` must exceed the true bound by
// that much (the callers allow a factor of 2). A store of a value whose
// Real is finite cannot fail: a magnitude rounds beyond the largest Real
// exactly when `roundToReal` refuses it. A zero is refused, so that no sign of a
// zero need be argued, and so is a NaN.
// `nearest` is the Real of `close` itself, which lies between the two ends:
// so the value is ready before the bound is, for whatever is formed from it.
inline bool roundsSurely(const double close, const double error, Real& nearest) {
    nearest = static_cast<Real>(close);
    const auto low = static_cast<Real>(close - error);
    const auto high = static_cast<Real>(close + error);
    const auto pattern = std::bit_cast<std::uint32_t>(low);
    // The magnitude's bits of a finite Real other than zero: 1 to those of
    // the largest Real.
    constexpr std::uint32_t kLargest = 0x7F7FFFFFu;
    return pattern == std::bit_cast<std::uint32_t>(high) && (pattern & 0x7FFFFFFFu) - 1u < kLargest;
}

// 2^-50: 8 units of rounding to a double (2^-53 relative, at most). The
// callers bound the difference between a double formed in a few roundings
// and the extended value by well below this times a magnitude.
inline constexpr double kSureMargin = 0x1p-50;

}  // namespace vardelm
