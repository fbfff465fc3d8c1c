/*
 * Walks the species pairs once, appends each to the pair list of the class its distance falls in,
 * and keeps a compensated sum of distances per class. A pair that no class takes goes to
 * countPairInNoClass instead. A second pass over each class's list counts the partners of each
 * species, from which finishClass derives the weight sums.
 */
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

void countPairInNoClass(ClassSorting& sorting, const ClassLimits& limits, const double d) {
    ++sorting.inNoClass;
    const double x = comparedDistance(limits.rules, d);
    // Without classes there is no first or last limit to compare with, so the pair counts in
    // inNoClass alone.
    if (limits.classes() == 0) return;
    if (x < limits.compared.front())
        ++sorting.below;
    else if (limits.rules == RuleSet::vardelm ? x > limits.lastIncluded : x >= limits.bounds.back())
        ++sorting.above;
}

void finishClass(DistanceClass& cls, const ClassLimits& limits, const std::size_t k, const std::size_t pairs,
                 const double distanceSum, const std::vector<std::uint32_t>& partners) {
    cls.lower = limits.bounds[k];
    cls.upper = limits.bounds[k + 1];
    cls.pairs = pairs;
    cls.meanDistance = pairs == 0 ? std::numeric_limits<double>::quiet_NaN() : distanceSum / static_cast<double>(pairs);
    double s2 = 0;
    cls.speciesWithPartner = 0;
    for (const std::uint32_t r : partners) {
        if (r > 0) ++cls.speciesWithPartner;
        // A species with r partners has row and column sums of r each, and (r + r)^2 = 4 r^2.
        // Pairs (0,1) and (0,2) give partners 2, 1, 1, so S2 = 16 + 4 + 4 = 24, with S0 = 4 and S1
        // = 8.
        s2 += 4.0 * static_cast<double>(r) * static_cast<double>(r);
    }
    // Whole numbers far below 2^53: every sum is exact.
    cls.s0 = 2.0 * static_cast<double>(pairs);
    cls.s1 = 4.0 * static_cast<double>(pairs);
    cls.s2 = s2;
}

ClassSorting sortIntoClasses(const PairDistances& distances, const ClassLimits& limits) {
    ClassSorting sorting;
    const std::size_t classCount = limits.classes();
    sorting.classes.resize(classCount);
    const std::size_t n = distances.species;
    std::vector<CompensatedSum> distanceSums(classCount);
    // Written as a + 1 < n because n - 1 would wrap around for n = 0.
    for (std::size_t a = 0; a + 1 < n; ++a) {
        const double* row = distances.row(a);
        for (std::size_t b = a + 1; b < n; ++b) {
            const double d = row[b - a - 1];
            bool sorted = false;
            forEachClassOf(limits, d, [&](const std::size_t k) {
                sorted = true;
                sorting.classes[k].pairList.push_back({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)});
                add(distanceSums[k], comparedDistance(limits.rules, d));
            });
            ++sorting.pairs;
            if (!sorted) countPairInNoClass(sorting, limits, d);
        }
    }
    std::vector<std::uint32_t> rowSums(n);
    for (std::size_t k = 0; k < classCount; ++k) {
        DistanceClass& cls = sorting.classes[k];
        // The counts are shared by all classes, so they must restart from 0 for each.
        std::fill(rowSums.begin(), rowSums.end(), 0);
        for (const SpeciesPair& pair : cls.pairList) {
            ++rowSums[pair.a];
            ++rowSums[pair.b];
        }
        finishClass(cls, limits, k, cls.pairList.size(), total(distanceSums[k]), rowSums);
    }
    return sorting;
}

ClassSorting sortIntoClasses(const std::vector<double>& distances, const std::size_t species,
                             const ClassLimits& limits) {
    return sortIntoClasses(squareDistances(distances, species), limits);
}

}  // namespace vardelm
