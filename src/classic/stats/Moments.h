// The moments of one simulation: the mean, the deviations from it with their
// squares, fourth powers and sums, the kurtosis and the cross products of
// the deviations of every pair, and the walk over the species pairs.
#pragma once

#include "core/StoredPower.h"
#include "core/Tables.h"

namespace vardelm {

// The mean of a simulation, M(I) = S(I) / N, as the data file reader forms it
// (0 / 0 is failure 6 when N is 0).
Real simulationMean(Real sum, Real species);

// One species of a simulation: its deviation Z from the mean, Z to the 4th
// and 2nd power, each stored in turn (by `powers`), then added to the sums
// Q4 and Q2.
inline void addDeviation(const Real value, const Real mean, Real& z, Real& z4, Real& z2, Real& q4, Real& q2,
                         const StoredPower powers = storedPower) {
    z = roundToReal(Extended{value} - mean);
    z4 = powers(z, 4.0f);
    z2 = powers(z, 2.0f);
    q4 = roundToReal(Extended{q4} + z4);
    q2 = roundToReal(Extended{q2} + z2);
}

// The kurtosis B2 = Q4 / Q2 squared * N.
Real kurtosisOf(Real q4, Real q2, Real species);

// The cross product P(a, b) of two deviations.
inline Real crossProduct(const Real za, const Real zb) { return roundToReal(Extended{za} * zb); }

// Deviations, their squares and fourth powers and sums, the kurtosis and the
// cross products of simulation I, every cell reached through its index check.
void computeMoments(AnalysisTables& tables, Real simulation, Real species);

// Visits the species pairs a < b in the order (1, 2), (1, 3), ..., (1, N),
// (2, 3), ..., (N - 1, N), always at least (1, 2). The indices are Real and the
// walk ends only when a equals N: for N below 2 or a non-whole N it never
// meets that condition and walks past the tables, whose index check then
// stops it with failure 9.
template <typename Visit>
void walkPairs(const Real species, Visit visit) {
    Real a = 1.0f;
    Real b = 2.0f;
    do {
        visit(a, b);
        b = roundToReal(Extended{b} + 1.0f);
        if (b > species) {
            a = roundToReal(Extended{a} + 1.0f);
            b = roundToReal(Extended{a} + 1.0f);
        }
    } while (a != species);
}

}  // namespace vardelm
