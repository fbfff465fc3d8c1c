#include "core/Arithmetic.h"

#include <cmath>

#include "core/RunError.h"

namespace vardelm {

namespace {

// Half-way between the largest Real and 2 to the power 128: a magnitude from
// here up rounds (ties to even) beyond the largest Real. Checking it before
// the conversion keeps the conversion within the range where it is defined.
constexpr Extended kStoreOverflow = 0x1.ffffffp127L;

}  // namespace

Real store(const Extended value) {
    if (std::isnan(value) || std::fabs(value) >= kStoreOverflow) fail(6);
    return static_cast<Real>(value);
}

Extended divide(const Extended dividend, const Extended divisor) {
    if (divisor == 0) fail(dividend == 0 ? 6 : 11);
    return dividend / divisor;
}

namespace {

// Step 4 of the power algorithm, for a positive base: 2 to the power
// y * log2(x), split into a whole power of two and a fraction of at most 1/2.
Extended positivePower(const Extended base, const Extended exponent) {
    // The moments raise each deviation to the 4th and then the 2nd power:
    // the logarithm of the last base is kept, since log2 of the same value is
    // always the same value.
    static Extended lastBase = 1.0L;
    static Extended lastLog2 = 0.0L;
    if (base != lastBase) {
        lastBase = base;
        lastLog2 = std::log2(base);
    }
    const Extended t = exponent * lastLog2;
    if (std::fabs(t) >= 32767.5L) {
        if (t < 0) return 0.0L;
        fail(6);
    }
    const Extended n = std::rint(t);
    const Extended f = t - n;
    Extended r = (std::exp2(std::fabs(f)) - 1.0L) + 1.0L;
    if (f < 0) r = 1.0L / r;
    if (n == 0) return r;
    const Extended result = std::ldexp(r, static_cast<int>(n));
    if (std::isinf(result)) fail(6);
    return result;
}

}  // namespace

Extended power(const Extended base, const Extended exponent) {
    if (exponent == 0) return 1.0L;
    if (base == 0) {
        if (exponent > 0) return 0.0L;
        fail(5);
    }
    if (base < 0) {
        const Extended magnitude = std::fabs(exponent);
        if (magnitude < 1.0L || magnitude >= 0x1p64L || std::trunc(exponent) != exponent) fail(5);
        const Extended result = positivePower(-base, exponent);
        // A whole magnitude below 2^64 converts exactly.
        const bool odd = (static_cast<unsigned long long>(magnitude) & 1u) != 0;
        return odd ? -result : result;
    }
    return positivePower(base, exponent);
}

Extended squareRoot(const Extended value) {
    if (value < 0) fail(5);
    if (value == 0) return value;
    return std::sqrt(value);
}

std::int16_t toIndex(const Extended value) {
    // The values that round into -32768..32767, ties to even: a NaN fails too.
    if (!(value >= -32768.5L && value < 32767.5L)) fail(6);
    return static_cast<std::int16_t>(std::lrint(value));
}

}  // namespace vardelm
