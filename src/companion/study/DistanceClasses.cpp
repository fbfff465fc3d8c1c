#include "companion/study/DistanceClasses.h"

#include "classic/stats/ClassLimits.h"
#include "text/NumberSyntax.h"

namespace vardelm {

std::vector<Real> adjustedLimits(const std::vector<Real>& typed) {
    std::vector<Real> limits = typed;
    if (limits.empty()) return limits;
    for (std::size_t k = 0; k < typed.size(); ++k) limits[0] = raisedFirstLimit(limits[0]);
    return limits;
}

std::vector<Real> realDistances(const std::vector<double>& distances) {
    std::vector<Real> reals(distances.size());
    for (std::size_t k = 0; k < distances.size(); ++k) reals[k] = toReal(distances[k]);
    return reals;
}

std::vector<DistanceClass> sortIntoClasses(const std::vector<Real>& distances, const std::size_t species,
                                           const std::vector<Real>& limits) {
    const std::size_t classCount = limits.size() < 2 ? 0 : limits.size() - 1;
    std::vector<DistanceClass> classes(classCount);
    const std::size_t n = species;
    for (std::size_t c = 0; c < classCount; ++c) {
        DistanceClass& cls = classes[c];
        cls.lower = limits[c];
        cls.upper = limits[c + 1];
        std::vector<std::uint32_t> rowSums(n, 0);
        for (std::size_t a = 0; a + 1 < n; ++a) {
            for (std::size_t b = a + 1; b < n; ++b) {
                const Real d = distances[a * n + b];
                if (cls.lower <= d && d < cls.upper) {
                    cls.pairList.push_back({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)});
                    ++rowSums[a];
                    ++rowSums[b];
                }
            }
        }
        cls.pairs = cls.pairList.size();
        double s2 = 0;
        for (const std::uint32_t r : rowSums) {
            if (r > 0) ++cls.speciesWithPartner;
            s2 += 4.0 * static_cast<double>(r) * static_cast<double>(r);
        }
        // Whole numbers far below 2^53: every sum is exact.
        cls.s0 = 2.0 * static_cast<double>(cls.pairs);
        cls.s1 = 4.0 * static_cast<double>(cls.pairs);
        cls.s2 = s2;
    }
    return classes;
}

}  // namespace vardelm
