#include "companion/study/ClassMoran.h"

#include <cmath>

#include "companion/study/CompensatedSum.h"
#include "companion/study/MoranFormulas.h"

namespace vardelm {

double crossProductSum(const DistanceClass& cls, const Deviations& deviations) {
    CompensatedSum g;
    const double* const z = deviations.z.data();
    for (const SpeciesPair& pair : cls.pairList) add(g, z[pair.a] * z[pair.b]);
    return total(g);
}

// Four species with z -1.5, -0.5, 0.5, 1.5 and neighbours paired: products 1.25, squares 5, s0 6,
// so I = 4/6 * 2.5 / 5 = 0.333.
MoranResult moranFromSums(const DistanceClass& cls, const Deviations& deviations, const double crossProducts,
                          const Alternative alternative) {
    MoranResult r;
    const std::size_t species = deviations.z.size();
    const double n = static_cast<double>(species);
    if (species >= 2) r.expected = moranExpectation(species);
    if (cls.pairs == 0) {
        r.reason = kEmptyClass;
        return r;
    }
    if (!(deviations.sumSquares > 0)) {
        r.reason = kConstantValues;
        return r;
    }
    // The sum over ordered pairs is twice the sum over a < b.
    r.i = (n / cls.s0) * (2.0 * crossProducts) / deviations.sumSquares;
    if (species < 4) {
        r.reason = kTooFewSpecies;
        return r;
    }
    const double variance = randomisationVariance(species, cls.s0, cls.s1, cls.s2, deviations.kurtosis);
    if (!(variance > 0)) {
        r.reason = kVarianceNotPositive;
        return r;
    }
    r.sd = std::sqrt(variance);
    r.z = (*r.i - *r.expected) / *r.sd;
    r.p = normalP(*r.z, alternative);
    return r;
}

MoranResult moranOfClass(const DistanceClass& cls, const Deviations& deviations, const Alternative alternative) {
    return moranFromSums(cls, deviations, crossProductSum(cls, deviations), alternative);
}

}  // namespace vardelm
