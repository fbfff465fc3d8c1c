/*
 * Computes the weights of one distance class and the sums taken over them. buildClass writes a
 * weight only for pairs inside the class, so clearClassWeights has to run before it, or weights of
 * the class before would remain. G, R2, S0 and H are added onto their table cells, which must
 * therefore start at zero. Every sum is rounded to Real as it is stored, so the order of the
 * additions is part of the result.
 */
#include "classic/stats/ClassWeights.h"

#include "classic/stats/Moments.h"

namespace vardelm {

Real doubledWeightSquare(const Real weight) { return roundToReal(power(Extended{weight} * 2.0f, 2.0f)); }

void clearClassWeights(AnalysisTables& tables, const Real species) {
    for (Real a = 1.0f; !(a > species); a = roundToReal(Extended{a} + 1.0f))
        for (Real b = 1.0f; !(b > species); b = roundToReal(Extended{b} + 1.0f)) cell(tables.classWeights, a, b) = 0.0f;
}

void buildClass(AnalysisTables& tables, const Real simulation, const Real classNumber, const Real species) {
    const Real i = simulation;
    const Real c = classNumber;
    const Real n = species;
    RealTable& w = tables.classWeights;

    // Weights: 1 (a distance to the power -0) for a pair in [L(C), L(C+1)).
    walkPairs(n, [&](const Real a, const Real b) {
        const Real distance = cellValue(tables.distances, a, b);
        // L(C + 1) is read, and its index checked, only for a distance that reaches L(C).
        if (cellValue(tables.classLimits, c) <= distance &&
            distance < cellValue(tables.classLimits, Extended{c} + 1.0f))
            cell(w, a, b) = roundToReal(power(distance, cellValue(tables.classExponent, i, c)));
        // Also done for pairs outside the class, where it copies the cleared 0.
        cell(w, b, a) = cellValue(w, a, b);
    });

    // Weighted cross products and their sum G.
    Real& g = cell(tables.crossProductSum, i, c);
    walkPairs(n, [&](const Real a, const Real b) {
        const Real product = roundToReal(Extended{cellValue(tables.crossProducts, a, b)} * cellValue(w, a, b));
        cell(tables.weightedCrossProducts, a, b) = product;
        g = roundToReal(Extended{g} + product);
    });

    // Row sums: R2 sums their squares, S2 is rewritten as 4 R2 after every row,
    // S0 sums the rows.
    Real& r2 = cell(tables.sumSquaredRowSums, i, c);
    Real& s2 = cell(tables.s2, i, c);
    Real& s0 = cell(tables.s0, i, c);
    for (Real a = 1.0f; !(a > n); a = roundToReal(Extended{a} + 1.0f)) {
        Real rowSum = 0.0f;
        for (Real b = 1.0f; !(b > n); b = roundToReal(Extended{b} + 1.0f))
            rowSum = roundToReal(Extended{cellValue(w, a, b)} + rowSum);
        // Because the weights are symmetric, row and column sums agree and S2 is 4 R2. With pairs
        // (1,2) and (2,3) of three species the row sums 1, 2, 1 take R2 through 1, 5, 6, leaving
        // S2 = 24 and S0 = 4.
        addRowSum(rowSum, power(rowSum, 2.0f), r2, s2, s0);
    }

    // Doubled-weight squares and their sum H (twice S1).
    for (Real a = 1.0f; !(a > n); a = roundToReal(Extended{a} + 1.0f))
        for (Real b = 1.0f; !(b > n); b = roundToReal(Extended{b} + 1.0f)) cell(tables.doubledWeightSquares, a, b) = 0.0f;
    Real& h = cell(tables.s1Sum, i, c);
    for (Real a = 1.0f; !(a > n); a = roundToReal(Extended{a} + 1.0f)) {
        for (Real b = 1.0f; !(b > n); b = roundToReal(Extended{b} + 1.0f)) {
            const Real doubled = doubledWeightSquare(cellValue(w, a, b));
            cell(tables.doubledWeightSquares, a, b) = doubled;
            // Each pair counts in both orders: a weight of 1 adds 4 twice, so two pairs give H =
            // 16.
            h = roundToReal(Extended{h} + doubled);
        }
    }
}

}  // namespace vardelm
