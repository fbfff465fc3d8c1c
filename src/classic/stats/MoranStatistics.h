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
inline Real moranI(const Real g, const Real q2, const Real s0, const Real species) {
    return roundToReal((divide(g, Extended{q2} * s0) * Extended{species}) * 2.0f);
}

// S1 = H / 2.
inline Real s1Of(const Real h) { return roundToReal(divide(h, 2.0f)); }

// The terms of the variance formed from N, S0, S2 and S1 alone.
struct VarianceTerms {
    Real t2 = 0;
    Real t4 = 0;
    Real t5 = 0;
};
VarianceTerms varianceTerms(Real species, Real s0, Real s2, Real s1);

// The same, with N to the power 2 as speciesSquared gives it, formed once
// for several classes.
Extended speciesSquared(Real species);
VarianceTerms varianceTerms(Real species, Extended speciesSquared, Real s0, Real s2, Real s1);

// V = (N T2 - B2 T4) / T5 + T6.
inline Real randomisationVariance(const Real species, const Real kurtosis, const VarianceTerms& terms, const Real t6) {
    const Extended n = species;
    return roundToReal(divide(n * terms.t2 - Extended{kurtosis} * terms.t4, terms.t5) + t6);
}

// SD, the variance to the power 1/2, stored by `powers`.
inline Real standardDeviationOf(const Real variance, const StoredPower powers = storedPower) {
    return powers(variance, 0.5f);
}

// Zs = (MI - E(I)) / the square root of V.
inline Real zScoreOf(const Real moranI, const Real expected, const Real variance) {
    return roundToReal(divide(Extended{moranI} - expected, squareRoot(variance)));
}

// E(I) = -((N - 1) to the power -1), the same for every class.
Real expectedMoranI(Real species);

// The last term of the variance, T6 = -1 / (N - 1) squared.
Real varianceOffset(Real species);

}  // namespace vardelm
