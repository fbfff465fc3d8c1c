// The moments of a simulation with the cells reached directly (5 in
// FastEvaluation.h).
#include <algorithm>

#include "classic/stats/DeviationsInBlocks.h"
#include "classic/stats/FastEvaluationParts.h"
#include "classic/stats/KurtosisInDoubles.h"
#include "classic/stats/Moments.h"

namespace vardelm {

// The mean of row i must already be in its table, and q2 and q4 are added to from whatever their
// cells hold, since nothing here resets them.
void computeMomentsDirect(AnalysisTables& tables, const int simulation, const int species) {
    const int i = simulation;
    const int n = species;
    // The pointers stand at column 0, so x[a] is species a and slot 0 is never touched by the
    // loop.
    Real* const x = &tables.values.cells[at(tables.values, i, 0)];
    Real* const z = &tables.deviations.cells[at(tables.deviations, i, 0)];
    Real* const z4 = &tables.fourthPowers.cells[at(tables.fourthPowers, i, 0)];
    Real* const z2 = &tables.squares.cells[at(tables.squares, i, 0)];
    const Real mean = tables.mean.cells[at(tables.mean, i, 0)];
    Real& q2 = tables.sumSquares.cells[at(tables.sumSquares, i, 0)];
    Real& q4 = tables.sumFourthPowers.cells[at(tables.sumFourthPowers, i, 0)];

    for (int a = 1; a <= n; a += kDeviationBlock) {
        // The last block may be short: with blocks of 8 and n = 10, the one starting at 9 takes 2
        // species.
        const int count = std::min(kDeviationBlock, n - a + 1);
        // A refused block is redone whole, one species at a time in the same order, which relies
        // on the refusal leaving q4 and q2 as they were.
        if (!addDeviationsSurely(x + a, mean, z + a, z4 + a, z2 + a, q4, q2, count))
            for (int b = a; b < a + count; ++b) addDeviation(x[b], mean, z[b], z4[b], z2[b], q4, q2, storedPowerDirect);
    }

    Real kurtosis = 0;
    // Both sums must be complete here; kurtosisOf runs only when the doubles cannot settle the
    // result.
    if (!kurtosisInDoubles(q4, q2, static_cast<Real>(n), kurtosis)) kurtosis = kurtosisOf(q4, q2, static_cast<Real>(n));
    tables.kurtosis.cells[at(tables.kurtosis, i, 0)] = kurtosis;
    // The cross products are formed where the class sums need them (2 in FastEvaluation.h).
}

}  // namespace vardelm
