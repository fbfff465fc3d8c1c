// Species pairs sorted into distance classes by a rule set (ClassRules.h).
// Each class's binary weight matrix is summarised by its pairs and the
// weight sums S0, S1 and S2 that Moran's I needs; the pairs that fall in no
// class are counted, those below the first limit and above the last apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "companion/study/ClassRules.h"

namespace vardelm {

struct SpeciesPair {
    std::uint32_t a = 0;  // a < b, counted from 0
    std::uint32_t b = 0;
};

struct DistanceClass {
    double lower = 0;  // Lk, included
    double upper = 0;  // Lk+1, excluded (included for the last class under vardelm's rules)
    std::size_t pairs = 0;
    std::size_t speciesWithPartner = 0;  // species with at least one pair in the class
    double meanDistance = 0;             // of the class's pairs as compared; NaN without pairs
    double s0 = 0;                       // sum of the weights, both directions
    double s1 = 0;
    double s2 = 0;
    // The pairs of the class in the order (0,1), (0,2), ..., (N-2, N-1).
    std::vector<SpeciesPair> pairList;
};

struct ClassSorting {
    std::vector<DistanceClass> classes;
    std::size_t pairs = 0;      // N (N - 1) / 2
    std::size_t inNoClass = 0;  // pairs in no class
    std::size_t below = 0;      // of them, below the first limit
    std::size_t above = 0;      // of them, above the last (at or above, under the classic rules)
};

// The distances of the pairs a < b of N species, held either as the whole
// N by N matrix row by row or as the part right of its diagonal alone, row
// by row: either way the distances from a to a + 1, ..., N - 1 lie side by
// side.
struct PairDistances {
    const double* values = nullptr;
    std::size_t species = 0;
    bool square = true;

    // The distances from a to a + 1 .. N - 1.
    const double* row(const std::size_t a) const {
        return square ? values + a * species + a + 1 : values + a * (2 * species - a - 1) / 2;
    }
    std::size_t pairs() const { return species < 2 ? 0 : species * (species - 1) / 2; }
};

inline PairDistances squareDistances(const std::vector<double>& distances, const std::size_t species) {
    return {distances.data(), species, true};
}
inline PairDistances upperDistances(const std::vector<double>& distances, const std::size_t species) {
    return {distances.data(), species, false};
}

// Only a < b is used; `distances` N by N, row by row.
ClassSorting sortIntoClasses(const PairDistances& distances, const ClassLimits& limits);
ClassSorting sortIntoClasses(const std::vector<double>& distances, std::size_t species, const ClassLimits& limits);

// Adds to `sorting` what a pair at `d` in no class counts for: below the
// first limit, above the last, or between limits that fall.
void countPairInNoClass(ClassSorting& sorting, const ClassLimits& limits, double d);

// Fills in a class's bounds, its pair count, mean distance and S0, S1, S2
// from the sum of its pairs' distances as compared and the number of pairs
// of each species (`partners`, N of them), and counts the species with one.
void finishClass(DistanceClass& cls, const ClassLimits& limits, std::size_t k, std::size_t pairs, double distanceSum,
                 const std::vector<std::uint32_t>& partners);

// The distances rounded to Real as the classic reader rounds them (failure 6
// beyond the Real range), as doubles.
std::vector<double> realDistances(const std::vector<double>& distances);

}  // namespace vardelm
