#pragma once

#include "core/Tables.h"

namespace vardelm {

// The mean of a simulation, M(I) = S(I) / N, as the data file reader forms it
// (0 / 0 is failure 6 when N is 0).
Real simulationMean(Real sum, Real species);

// Deviations, their squares and fourth powers and sums, the kurtosis and the
// cross products of simulation I.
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
        b = store(Extended{b} + 1.0f);
        if (b > species) {
            a = store(Extended{a} + 1.0f);
            b = store(Extended{a} + 1.0f);
        }
    } while (a != species);
}

}  // namespace vardelm
