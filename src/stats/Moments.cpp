/*
 * Fills in one simulation's deviations, power sums, kurtosis and pair cross products, in that
 * order because later steps read cells written by earlier ones. The simulation's mean must already
 * be in its table.
 */
#include "stats/Moments.h"

namespace vardelm {

Real simulationMean(const Real sum, const Real species) { return store(divide(sum, species)); }

void computeMoments(AnalysisTables& tables, const Real simulation, const Real species) {
    const Real i = simulation;
    const Real n = species;
    // References into the tables: the loop adds to whatever they hold, so both must start at zero.
    Real& q2 = cell(tables.sumSquares, i);
    Real& q4 = cell(tables.sumFourthPowers, i);

    for (Real a = 1.0f; !(a > n); a = store(Extended{a} + 1.0f)) {
        const Real z = store(Extended{cellValue(tables.values, i, a)} - cellValue(tables.mean, i));
        cell(tables.deviations, i, a) = z;
        const Real z4 = store(power(z, 4.0f));
        cell(tables.fourthPowers, i, a) = z4;
        const Real z2 = store(power(z, 2.0f));
        cell(tables.squares, i, a) = z2;
        q4 = store(Extended{q4} + z4);
        q2 = store(Extended{q2} + z2);
    }

    // Deviations -1, 0, 1 give 2 / 2^2 * 3 = 1.5.
    cell(tables.kurtosis, i) = store(divide(q4, power(q2, 2.0f)) * n);

    walkPairs(n, [&](const Real a, const Real b) {
        cell(tables.crossProducts, a, b) =
            store(Extended{cellValue(tables.deviations, i, a)} * cellValue(tables.deviations, i, b));
    });
}

}  // namespace vardelm
