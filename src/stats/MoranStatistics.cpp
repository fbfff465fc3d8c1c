/*
 * Turns the finished sums of one simulation and class into Moran's I, its variance and its z
 * score. The moments and class sums must be complete first. Terms pass through `store` between
 * steps, so regrouping them can change the last bits.
 */
#include "stats/MoranStatistics.h"

namespace vardelm {

Real expectedMoranI(const Real species) { return store(-power(Extended{species} + -1.0f, -1.0f)); }

// Minus the square of E(I): N = 5 gives -0.0625 from -0.25.
Real varianceOffset(const Real species) { return store(divide(-1.0f, power(Extended{species} + -1.0f, 2.0f))); }

void computeMoranStatistics(AnalysisTables& tables, const Real simulation, const Real classNumber, const Real species) {
    const Real i = simulation;
    const Real c = classNumber;
    const Extended n = species;
    const Real q2 = cellValue(tables.sumSquares, i);
    const Real b2 = cellValue(tables.kurtosis, i);
    const Real g = cellValue(tables.crossProductSum, i, c);
    const Real s0 = cellValue(tables.s0, i, c);
    const Real s2 = cellValue(tables.s2, i, c);
    const Real h = cellValue(tables.s1Sum, i, c);

    // G takes each pair once, as a < b; doubling counts both directions.
    const Real mi = store((divide(g, Extended{q2} * s0) * n) * 2.0f);
    cell(tables.moranI, i, c) = mi;
    const Real ei = expectedMoranI(species);
    const Real s1 = store(divide(h, 2.0f));
    cell(tables.s1, i, c) = s1;
    const Real t1 = store(((power(n, 2.0f) - 3.0f * n) + 3.0f) * s1);
    const Real t2 = store((t1 - s2 * n) + power(s0, 2.0f) * 3.0f);
    const Real t3 = store((power(n, 2.0f) - n) * s1);
    const Real t4 = store((t3 - (Extended{s2} * 2.0f) * n) + power(s0, 2.0f) * 6.0f);
    // Zero for N of 1, 2 or 3 or when S0 is zero, and V divides by it.
    const Real t5 = store((((n + -1.0f) * (n + -2.0f)) * (n + -3.0f)) * power(s0, 2.0f));
    const Real t6 = varianceOffset(species);
    const Real v = store(divide(n * t2 - Extended{b2} * t4, t5) + t6);
    cell(tables.variance, i, c) = v;
    cell(tables.standardDeviation, i, c) = store(power(v, 0.5f));
    // Takes its own root of V instead of reading back the rounded SD.
    cell(tables.zScore, i, c) = store(divide(Extended{mi} - ei, squareRoot(v)));
}

}  // namespace vardelm
