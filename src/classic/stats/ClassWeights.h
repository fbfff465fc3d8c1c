// The weights of one distance class and their sums: G over the weighted
// cross products, S0, R2 and S2 over the row sums, H over the doubled-weight
// squares.
#pragma once

#include "core/Tables.h"

namespace vardelm {

// Sets every class weight, rows and columns 1 to N, to 0.
void clearClassWeights(AnalysisTables& tables, Real species);

// The weights of class C for simulation I and their sums G, S0, R2, S2, H,
// every cell reached through its index check.
void buildClass(AnalysisTables& tables, Real simulation, Real classNumber, Real species);

// One row of the weights: R2 adds the square of its sum (given, as
// power(rowSum, 2)), S2 is rewritten as 4 R2, S0 adds the row sum.
inline void addRowSum(const Real rowSum, const Extended rowSumSquared, Real& r2, Real& s2, Real& s0) {
    r2 = roundToReal(rowSumSquared + r2);
    s2 = roundToReal(Extended{r2} * 4.0f);
    s0 = roundToReal(Extended{s0} + rowSum);
}

// The square of a doubled weight, the term of H.
Real doubledWeightSquare(Real weight);

}  // namespace vardelm
