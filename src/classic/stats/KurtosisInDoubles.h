// The kurtosis of a simulation formed in doubles, without the logarithm and
// the power of two of Q2 squared, when that is sure to store the Real that
// kurtosisOf (Moments.h) stores.
#pragma once

#include <cmath>

#include "core/SureRounding.h"

namespace vardelm {

// True, with B2 = Q4 / Q2 squared * N in `kurtosis`, when sure; false when
// Q2 is zero (kurtosisOf fails) or the double lies too near a boundary
// between two Reals. kurtosisOf divides by power(Q2, 2), which is within
// 2^-51 of the exact square (StoredPower.h), and rounds the quotient and
// the product by N to 64 bits; the double squares Q2 exactly (48 bits) and
// rounds twice to 53 bits. So the two lie within 1.6 * 2^-51 of each other,
// relative, and the margin allowed is 2^-49. No double here leaves 2^-600
// to 2^600.
inline bool kurtosisInDoubles(const Real q4, const Real q2, const Real species, Real& kurtosis) {
    const double square = static_cast<double>(q2) * q2;
    if (square == 0) return false;
    const double b2 = static_cast<double>(q4) / square * species;
    return roundsSurely(b2, std::fabs(b2) * (2 * kSureMargin), kurtosis);
}

}  // namespace vardelm
