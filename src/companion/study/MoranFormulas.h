// The formulas of Moran's I in double precision that every part of the
// companion shares: its expected value under no autocorrelation, its
// variance under the randomisation assumption (Cliff and Ord), which uses
// the kurtosis of the values, and the normal p-value of its z score.
#pragma once

#include <cstddef>

#include "companion/study/Alternative.h"

namespace vardelm {

// E(I) = -1 / (N - 1), for N >= 2.
double moranExpectation(std::size_t species);

// Var(I) for N >= 4 species, weight sums S0, S1, S2 and kurtosis b2:
//   [N((N^2 - 3N + 3) S1 - N S2 + 3 S0^2) - b2((N^2 - N) S1 - 2N S2 + 6 S0^2)]
//   / ((N - 1)(N - 2)(N - 3) S0^2) - 1 / (N - 1)^2.
double randomisationVariance(std::size_t species, double s0, double s1, double s2, double kurtosis);

// The p-value of a standard normal z: 2 Phi(-|z|) two-sided, 1 - Phi(z)
// for greater, Phi(z) for less.
double normalP(double z, Alternative alternative);

}  // namespace vardelm
