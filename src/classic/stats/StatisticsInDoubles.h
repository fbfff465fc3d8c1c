// Moran's I of a class, its variance, SD and z score formed in doubles, with
// no division but the z score's, from factors kept for the class and for
// the simulation: the Reals the extended formulas (MoranStatistics.h) store,
// whenever these are sure to be the same.
//
// Each double below is formed from Reals in a few roundings of at most
// 2^-53 relative each; the extended formula rounds its own few times, by
// 2^-64 each. So both lie within a bound of the exact value, and the double
// is within the sum of the two bounds of the extended value; roundsSurely
// gives the Real only when every value within twice that distance of the
// double rounds to it (and then `roundToReal` cannot fail either). Products of
// two Reals are exact in either format (48 bits), and no double here comes
// near overflow or underflow: the Reals lie between 2^-149 and 2^128, N
// below 2^14, and no double formed from them leaves 2^-600 to 2^600.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/StoredPower.h"
#include "core/SureRounding.h"
#include "classic/stats/MoranStatistics.h"

namespace vardelm {

// What a class's statistics need beside G and the simulation's Q2 and B2:
// 1 / S0, N T2 / T5 and T4 / T5, each rounded once to a double, with T6 and
// E(I). Usable only when S0 and T5 are not zero (the formulas would divide
// by zero).
struct ClassFactors {
    bool usable = false;
    double reciprocalS0 = 0;
    double alpha = 0;  // N T2 / T5
    double beta = 0;   // T4 / T5
    Real t6 = 0;
    Real expected = 0;
};

inline ClassFactors classFactors(const Real species, const Real s0, const VarianceTerms& terms, const Real t6,
                                 const Real expected) {
    if (s0 == 0 || terms.t5 == 0) return {};
    const double t5 = terms.t5;
    return {true, 1.0 / s0, static_cast<double>(species) * terms.t2 / t5, terms.t4 / t5, t6, expected};
}

// 2N / Q2, rounded once to a double, for the N and Q2 it was formed from.
// Usable only when Q2 is not zero.
struct SimulationFactor {
    bool usable = false;
    std::uint32_t speciesBits = 0;
    std::uint32_t q2Bits = 0;
    double scale = 0;
};

inline SimulationFactor simulationFactor(const Real species, const Real q2) {
    const auto speciesBits = std::bit_cast<std::uint32_t>(species);
    const auto q2Bits = std::bit_cast<std::uint32_t>(q2);
    if (q2 == 0) return {false, speciesBits, q2Bits, 0};
    return {true, speciesBits, q2Bits, 2.0 * static_cast<double>(species) / q2};
}

struct ClassStatistics {
    Real moranI = 0;
    Real variance = 0;
    Real standardDeviation = 0;
    Real zScore = 0;
};

// MI, V, SD and Zs of a class from G, the simulation's B2 and the factors,
// when they are sure to be the Reals that moranI, randomisationVariance,
// standardDeviationOf and zScoreOf store, none of which then fails; false
// (and `out` of no use) otherwise, and for a variance that is not positive,
// whose SD fails.
inline bool statisticsInDoubles(const ClassFactors& factors, const double scale, const Real g, const Real kurtosis,
                                ClassStatistics& out) {
    // MI = G / (Q2 S0) * N * 2: the extended value rounds once in the
    // division and once in the product by N (doubling is exact); the double
    // G (1/S0) (2N/Q2) in four roundings. Together below 4.01 * 2^-53.
    const double mi = (static_cast<double>(g) * factors.reciprocalS0) * scale;
    if (!roundsSurely(mi, std::fabs(mi) * kSureMargin, out.moranI)) return false;

    // V = (N T2 - B2 T4) / T5 + T6 = (alpha - B2 beta) + T6. The sum may
    // cancel, so the bound is one of the magnitudes of the terms: the
    // extended value (rounded three times) is within 2^-63 (|alpha| + |B2
    // beta|) + 2^-64 |V| of the exact one, the double (alpha and beta once,
    // their product, the difference, the sum) within 2^-53 (2.1 |alpha| +
    // 3.1 |B2 beta| + 1.1 |V|).
    const double product = static_cast<double>(kurtosis) * factors.beta;
    const double v = (factors.alpha - product) + factors.t6;
    const double bound = (std::fabs(factors.alpha) + std::fabs(product) + std::fabs(v)) * kSureMargin;
    if (!roundsSurely(v, bound, out.variance) || out.variance < 0) return false;

    // SD: the square root of the Real V, correctly rounded to a double, as
    // storedHalfPower finds it.
    const double root = std::sqrt(static_cast<double>(out.variance));
    out.standardDeviation = nearestSafely(root);
    if (out.standardDeviation < 0) return false;

    // Zs = (MI - E(I)) / the square root of V: a difference, a square root
    // and a quotient, rounded once each in either format. Together below
    // 3.01 * 2^-53.
    const double z = (static_cast<double>(out.moranI) - factors.expected) / root;
    return roundsSurely(z, std::fabs(z) * kSureMargin, out.zScore);
}

}  // namespace vardelm
