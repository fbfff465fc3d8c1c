#include "companion/study/DistanceClasses.h"

#include <algorithm>
#include <limits>

#include "companion/study/CompensatedSum.h"
#include "text/NumberSyntax.h"

namespace vardelm {

std::vector<double> realDistances(const std::vector<double>& distances) {
    std::vector<double> reals(distances.size());
    for (std::size_t k = 0; k < distances.size(); ++k) reals[k] = static_cast<double>(toReal(distances[k]));
    return reals;
}

ClassSorting sortIntoClasses(const std::vector<double>& distances, const std::size_t species,
                             const ClassLimits& limits) {
    ClassSorting sorting;
    const std::size_t classCount = limits.classes();
    sorting.classes.resize(classCount);
    const std::size_t n = species;
    std::vector<CompensatedSum> distanceSums(classCount);
    for (std::size_t a = 0; a + 1 < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) {
            const double d = distances[a * n + b];
            bool sorted = false;
            forEachClassOf(limits, d, [&](const std::size_t k) {
                sorted = true;
                sorting.classes[k].pairList.push_back({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)});
                add(distanceSums[k], comparedDistance(limits.rules, d));
            });
            ++sorting.pairs;
            if (sorted) continue;
            ++sorting.inNoClass;
            const double x = comparedDistance(limits.rules, d);
            if (classCount == 0) continue;
            if (x < limits.compared.front())
                ++sorting.below;
            else if (limits.rules == RuleSet::vardelm ? x > limits.lastIncluded : x >= limits.bounds.back())
                ++sorting.above;
        }
    }
    std::vector<std::uint32_t> rowSums(n);
    for (std::size_t k = 0; k < classCount; ++k) {
        DistanceClass& cls = sorting.classes[k];
        std::fill(rowSums.begin(), rowSums.end(), 0);
        for (const SpeciesPair& pair : cls.pairList) {
            ++rowSums[pair.a];
            ++rowSums[pair.b];
        }
        cls.lower = limits.bounds[k];
        cls.upper = limits.bounds[k + 1];
        cls.pairs = cls.pairList.size();
        cls.meanDistance = cls.pairs == 0 ? std::numeric_limits<double>::quiet_NaN()
                                          : total(distanceSums[k]) / static_cast<double>(cls.pairs);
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
    return sorting;
}

}  // namespace vardelm
