#include "companion/study/ClassMoran.h"

#include <cmath>

#include "companion/study/CompensatedSum.h"

namespace vardelm {

Deviations deviationsOf(const double* values, const std::size_t species) {
    Deviations d;
    CompensatedSum sum;
    for (std::size_t a = 0; a < species; ++a) add(sum, values[a]);
    const double mean = total(sum) / static_cast<double>(species);
    d.z.resize(species);
    CompensatedSum squares;
    CompensatedSum fourth;
    for (std::size_t a = 0; a < species; ++a) {
        const double z = values[a] - mean;
        d.z[a] = z;
        const double z2 = z * z;
        add(squares, z2);
        add(fourth, z2 * z2);
    }
    d.sumSquares = total(squares);
    if (d.sumSquares > 0) d.kurtosis = static_cast<double>(species) * total(fourth) / (d.sumSquares * d.sumSquares);
    return d;
}

double crossProductSum(const DistanceClass& cls, const Deviations& deviations) {
    CompensatedSum g;
    const double* const z = deviations.z.data();
    for (const SpeciesPair& pair : cls.pairList) add(g, z[pair.a] * z[pair.b]);
    return total(g);
}

double twoSidedNormalP(const double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

MoranResult moranFromSums(const DistanceClass& cls, const Deviations& deviations, const double crossProducts) {
    MoranResult r;
    const double n = static_cast<double>(deviations.z.size());
    if (n >= 2) r.expected = -1.0 / (n - 1.0);
    if (cls.pairs == 0) {
        r.reason = kEmptyClass;
        return r;
    }
    if (!(deviations.sumSquares > 0)) {
        r.reason = kConstantValues;
        return r;
    }
    const double s0 = cls.s0;
    // The sum over ordered pairs is twice the sum over a < b.
    r.i = (n / s0) * (2.0 * crossProducts) / deviations.sumSquares;
    if (n < 4) {
        r.reason = kTooFewSpecies;
        return r;
    }
    const double s1 = cls.s1;
    const double s2 = cls.s2;
    const double b2 = deviations.kurtosis;
    const double s0s0 = s0 * s0;
    const double numerator =
        n * ((n * n - 3.0 * n + 3.0) * s1 - n * s2 + 3.0 * s0s0) - b2 * ((n * n - n) * s1 - 2.0 * n * s2 + 6.0 * s0s0);
    const double denominator = (n - 1.0) * (n - 2.0) * (n - 3.0) * s0s0;
    const double variance = numerator / denominator - 1.0 / ((n - 1.0) * (n - 1.0));
    if (!(variance > 0)) {
        r.reason = kVarianceNotPositive;
        return r;
    }
    r.sd = std::sqrt(variance);
    r.z = (*r.i - *r.expected) / *r.sd;
    r.p = twoSidedNormalP(*r.z);
    return r;
}

MoranResult moranOfClass(const DistanceClass& cls, const Deviations& deviations) {
    return moranFromSums(cls, deviations, crossProductSum(cls, deviations));
}

}  // namespace vardelm
