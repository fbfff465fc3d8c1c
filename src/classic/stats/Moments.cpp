/*
 * Forms the moments of one simulation through checked table cells: the deviations and their power
 * sums first, then the kurtosis from those sums, then the cross products of the pairs from the
 * stored deviations.
 */
#include "classic/stats/Moments.h"

namespace vardelm {

Real simulationMean(const Real sum, const Real species) { return roundToReal(divide(sum, species)); }

Real kurtosisOf(const Real q4, const Real q2, const Real species) {
    return roundToReal(divide(q4, power(q2, 2.0f)) * species);
}

void computeMoments(AnalysisTables& tables, const Real simulation, const Real species) {
    const Real i = simulation;
    const Real n = species;
    // Both sums are added to what these cells already hold, so they must be zero before the call.
    Real& q2 = cell(tables.sumSquares, i);
    Real& q4 = cell(tables.sumFourthPowers, i);

    for (Real a = 1.0f; !(a > n); a = roundToReal(Extended{a} + 1.0f))
        addDeviation(cellValue(tables.values, i, a), cellValue(tables.mean, i), cell(tables.deviations, i, a),
                     cell(tables.fourthPowers, i, a), cell(tables.squares, i, a), q4, q2);

    cell(tables.kurtosis, i) = kurtosisOf(q4, q2, n);

    walkPairs(n, [&](const Real a, const Real b) {
        cell(tables.crossProducts, a, b) =
            crossProduct(cellValue(tables.deviations, i, a), cellValue(tables.deviations, i, b));
    });
}

}  // namespace vardelm
