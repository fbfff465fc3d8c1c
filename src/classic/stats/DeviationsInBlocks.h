// The deviations of a few species at a time, with their squares, fourth
// powers and sums, in single and double precision, when that is sure to
// store the Reals that addDeviation stores (Moments.h) and to fail nowhere.
#pragma once

#include <cmath>

#include "core/StoredPower.h"

namespace vardelm {

inline constexpr int kDeviationBlock = 8;

// Species 0 to count - 1 (count at most kDeviationBlock) of x: true, with
// z, z4, z2, q4 and q2 as addDeviation leaves them species by species, when
// every step is sure; false with nothing written otherwise, for the caller
// to take those species through addDeviation.
//
// Why each step stores the same Real:
// - Z = roundToReal(X - M) and the sums Q4 + Z4 and Q2 + Z2 add two Reals: the
//   extended sum rounds to 64 bits and then to 24, the same as rounding
//   once (64 >= 2 * 24 + 2), so the Real sum is that Real. It is infinite
//   exactly when `roundToReal` refuses the extended sum; a sum that overflowed
//   stays infinite (the powers are never negative), so finite sums at the
//   end of the block mean that no store failed on the way.
// - Z4 and Z2 are storedFourthPower and storedSquare: nearestSafely of the
//   same doubles, and zero for a zero Z (power(+-0, y) is +0 for y > 0).
//   An infinite Z, or a power nearestSafely gives up on, leaves the block
//   to addDeviation, which calls the power operation.
inline bool addDeviationsSurely(const Real* const x, const Real mean, Real* const z, Real* const z4, Real* const z2,
                                Real& q4, Real& q2, const int count) {
    Real deviation[kDeviationBlock];
    Real fourth[kDeviationBlock];
    Real square[kDeviationBlock];
    Real sum4 = q4;
    Real sum2 = q2;
    bool sure = true;
    for (int k = 0; k < count; ++k) {
        const Real d = x[k] - mean;
        const double exactSquare = static_cast<double>(d) * d;
        Real p4 = nearestSafely(exactSquare * exactSquare);
        Real p2 = nearestSafely(exactSquare);
        if (d == 0) p4 = p2 = 0.0f;
        sure = sure & (p4 >= 0) & (p2 >= 0);
        sum4 = sum4 + p4;
        sum2 = sum2 + p2;
        deviation[k] = d;
        fourth[k] = p4;
        square[k] = p2;
    }
    if (!sure || !std::isfinite(sum4) || !std::isfinite(sum2)) return false;
    for (int k = 0; k < count; ++k) {
        z[k] = deviation[k];
        z4[k] = fourth[k];
        z2[k] = square[k];
    }
    q4 = sum4;
    q2 = sum2;
    return true;
}

}  // namespace vardelm
