// The arithmetic every stored number follows. `Real` is IEEE binary32; the
// intermediate results of one expression are `Extended` (the x87 80-bit format,
// 64-bit significand) and are rounded once, by `roundToReal`, when the expression's
// value is kept. Plain +, -, * on `Extended` operands are the add, subtract and
// multiply operations (they cannot overflow or be invalid on values that come
// from `Real`); division and the functions below go through these operations
// so that every fault becomes its failure at the operation that raised it:
//   0/0 and invalid operations 6, non-zero over zero 11, overflow on store 6,
//   a power outside its domain or the square root of a negative number 5.
// Underflow and inexact results are silent. Comparison of `Real` values uses
// the built-in operators: -0 equals +0, and no NaN ever exists.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vardelm {

using Real = float;
using Extended = long double;

static_assert(sizeof(Real) == 4 && std::numeric_limits<Real>::is_iec559 && std::numeric_limits<Real>::digits == 24,
              "Real must be IEEE binary32");
static_assert(std::numeric_limits<Extended>::digits == 64 && std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must be the 80-bit format with a 64-bit significand");

// The failures of the checks below, raised out of line so that the checks
// stay cheap where they are made.
[[noreturn]] void failStoreOverflow();
[[noreturn]] void failDivisionByZero(Extended dividend);
[[noreturn]] void failNegativeSquareRoot();
[[noreturn]] void failIndexOutOfRange();

// Half-way between the largest Real and 2 to the power 128: a magnitude from
// here up rounds (ties to even) beyond the largest Real. Checking it before
// the conversion keeps the conversion within the range where it is defined.
inline constexpr Extended kStoreOverflow = 0x1.ffffffp127L;

// Rounds to nearest even; failure 6 when the rounded magnitude is beyond the
// largest finite Real.
inline Real roundToReal(const Extended value) {
    // A NaN fails too: no comparison with it holds.
    if (!(std::fabs(value) < kStoreOverflow)) failStoreOverflow();
    return static_cast<Real>(value);
}

inline Extended divide(const Extended dividend, const Extended divisor) {
    if (divisor == 0) failDivisionByZero(dividend);
    return dividend / divisor;
}

Extended power(Extended base, Extended exponent);

// A base raised to several powers: the logarithm of its magnitude is formed
// once, and each power from it is the value `power` gives for that base.
struct PowerBase {
    Extended value = 0;
    Extended log2Magnitude = 0;
};
PowerBase powerBase(Extended base);
Extended power(const PowerBase& base, Extended exponent);

inline Extended squareRoot(const Extended value) {
    if (value < 0) failNegativeSquareRoot();
    if (value == 0) return value;
    return std::sqrt(value);
}

// Rounds to the nearest whole number, ties to even; failure 6 outside
// -32768..32767.
inline std::int16_t toIndex(const Extended value) {
    // The values that round into -32768..32767, ties to even: a NaN fails too.
    if (!(value >= -32768.5L && value < 32767.5L)) failIndexOutOfRange();
    // rint rounds in the current mode, to nearest with ties to even, and is
    // made inline where lrint is a call.
    return static_cast<std::int16_t>(std::rint(value));
}

}  // namespace vardelm
