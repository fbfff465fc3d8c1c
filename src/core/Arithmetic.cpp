#include "core/Arithmetic.h"

#include <cmath>

#include "core/RunError.h"

namespace vardelm {

void failStoreOverflow() { fail(6); }

void failDivisionByZero(const Extended dividend) { fail(dividend == 0 ? 6 : 11); }

void failNegativeSquareRoot() { fail(5); }

void failIndexOutOfRange() { fail(6); }

namespace {

// A positive base to a power: 2 to the power y * log2(x), split into a whole
// power of two and a fraction of at most 1/2.
Extended positivePower(const Extended log2Base, const Extended exponent) {
    const Extended t = exponent * log2Base;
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

PowerBase powerBase(const Extended base) { return {base, base == 0 ? 0.0L : std::log2(std::fabs(base))}; }

Extended power(const PowerBase& base, const Extended exponent) {
    if (exponent == 0) return 1.0L;
    if (base.value == 0) {
        if (exponent > 0) return 0.0L;
        fail(5);
    }
    if (base.value < 0) {
        const Extended magnitude = std::fabs(exponent);
        if (magnitude < 1.0L || magnitude >= 0x1p64L || std::trunc(exponent) != exponent) fail(5);
        const Extended result = positivePower(base.log2Magnitude, exponent);
        // A whole magnitude below 2^64 converts exactly.
        const bool odd = (static_cast<unsigned long long>(magnitude) & 1u) != 0;
        return odd ? -result : result;
    }
    return positivePower(base.log2Magnitude, exponent);
}

Extended power(const Extended base, const Extended exponent) {
    // No logarithm is needed when the exponent or the base is zero.
    if (exponent == 0 || base == 0) return power(PowerBase{base, 0.0L}, exponent);
    return power(powerBase(base), exponent);
}

}  // namespace vardelm
