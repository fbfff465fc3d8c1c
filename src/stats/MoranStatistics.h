// Moran's I of a class, its variance under randomisation, the standard
// deviation and the z score, and the terms they are formed from.
#pragma once

#include "core/StoredPower.h"
#include "core/Tables.h"

namespace vardelm {

// MI, S1, V, SD and Zs of simulation I and class C, every cell reached
// through its index check.
void computeMoranStatistics(AnalysisTables& tables, Real simulation, Real classNumber, Real species);

// MI = G / (Q2 S0) * N * 2.
Real moranI(Real g, Real q2, Real s0, Real species);

// S1 = H / 2.
Real s1Of(Real h);

// The terms of the variance formed from N, S0, S2 and S1 alone.
struct VarianceTerms {
    Real t2 = 0;
    Real t4 = 0;
    Real t5 = 0;
};
VarianceTerms varianceTerms(Real species, Real s0, Real s2, Real s1);

// V = (N T2 - B2 T4) / T5 + T6.
Real randomisationVariance(Real species, Real kurtosis, const VarianceTerms& terms, Real t6);

// SD, the variance to the power 1/2, stored by `powers`.
Real standardDeviationOf(Real variance, StoredPower powers = storedPower);

// Zs = (MI - E(I)) / the square root of V.
Real zScoreOf(Real moranI, Real expected, Real variance);

// E(I) = -((N - 1) to the power -1), the same for every class.
Real expectedMoranI(Real species);

// The last term of the variance, T6 = -1 / (N - 1) squared.
Real varianceOffset(Real species);

}  // namespace vardelm
