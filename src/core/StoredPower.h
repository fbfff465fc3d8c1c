// The Real that a power of a Real becomes when it is stored, store(power(x,
// y)), as the moments (y = 4 and 2) and the standard deviation (y = 1/2) form
// it: literally, or without the logarithm and the power of two where that
// is sure to give the same Real.
#pragma once

#include "core/Arithmetic.h"

namespace vardelm {

// store(power(base, exponent)).
Real storedPower(Real base, Real exponent);

// The same Real, cheaper for the exponents 2, 4 and 1/2. The product x x (or
// (x x)(x x), or the square root of x) is formed in extended precision,
// within 2^-64 of the exact power; `power` is within far less than 2^-51 of
// it too (its logarithm and power of two are accurate to a few units of
// 2^-64, and the exponent times the logarithm stays below 2^10 in
// magnitude). When no value between a Real and the next lies within 2^-51
// of the product, every value that close rounds to the same Real, which is
// then the result. Otherwise (a product that close to a rounding boundary,
// or outside 2^-126 to 2^126, where the stored value may be subnormal, zero
// or beyond range) and for any other exponent this is storedPower.
Real storedPowerDirect(Real base, Real exponent);

// Either of the two.
using StoredPower = Real (*)(Real base, Real exponent);

}  // namespace vardelm
