/*
 * Turns the sums of one class into Moran's I, its variance, the standard deviation and the z
 * score. The formulas compute in Extended and round to Real what they store, and
 * computeMoranStatistics passes these rounded values from one to the next. The tables must already
 * hold the class's G, H, S0 and S2 and the simulation's Q2 and kurtosis.
 */
#include "classic/stats/MoranStatistics.h"

namespace vardelm {

Real expectedMoranI(const Real species) { return roundToReal(-power(Extended{species} + -1.0f, -1.0f)); }

Real varianceOffset(const Real species) { return roundToReal(divide(-1.0f, power(Extended{species} + -1.0f, 2.0f))); }

// Each power is formed once: the same base to the same exponent is the same
// value each time, and a square of a Real cannot fail.
Extended speciesSquared(const Real species) { return power(powerBase(species), 2.0f); }

VarianceTerms varianceTerms(const Real species, const Real s0, const Real s2, const Real s1) {
    return varianceTerms(species, speciesSquared(species), s0, s2, s1);
}

VarianceTerms varianceTerms(const Real species, const Extended nSquared, const Real s0, const Real s2, const Real s1) {
    const Extended n = species;
    const Extended s0Squared = power(powerBase(s0), 2.0f);
    const Real t1 = roundToReal(((nSquared - 3.0f * n) + 3.0f) * s1);
    const Real t2 = roundToReal((t1 - s2 * n) + s0Squared * 3.0f);
    // Continues from the rounded t1, as t4 does from t3; joining the two steps into one expression
    // could change the stored Real.
    const Real t3 = roundToReal((nSquared - n) * s1);
    const Real t4 = roundToReal((t3 - (Extended{s2} * 2.0f) * n) + s0Squared * 6.0f);
    // For N of 1, 2 or 3 one factor is zero, so T5 is zero and the variance would divide by it. N
    // = 5 gives 4 * 3 * 2 = 24 times S0 squared.
    const Real t5 = roundToReal((((n + -1.0f) * (n + -2.0f)) * (n + -3.0f)) * s0Squared);
    return {t2, t4, t5};
}

void computeMoranStatistics(AnalysisTables& tables, const Real simulation, const Real classNumber, const Real species) {
    const Real i = simulation;
    const Real c = classNumber;
    const Real mi = moranI(cellValue(tables.crossProductSum, i, c), cellValue(tables.sumSquares, i),
                           cellValue(tables.s0, i, c), species);
    cell(tables.moranI, i, c) = mi;
    const Real ei = expectedMoranI(species);
    const Real s1 = s1Of(cellValue(tables.s1Sum, i, c));
    cell(tables.s1, i, c) = s1;
    const VarianceTerms terms = varianceTerms(species, cellValue(tables.s0, i, c), cellValue(tables.s2, i, c), s1);
    const Real v = randomisationVariance(species, cellValue(tables.kurtosis, i), terms, varianceOffset(species));
    cell(tables.variance, i, c) = v;
    cell(tables.standardDeviation, i, c) = standardDeviationOf(v);
    cell(tables.zScore, i, c) = zScoreOf(mi, ei, v);
}

}  // namespace vardelm
