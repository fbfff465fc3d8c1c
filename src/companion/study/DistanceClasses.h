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

// `distances` is N by N, row by row; only a < b is used.
ClassSorting sortIntoClasses(const std::vector<double>& distances, std::size_t species, const ClassLimits& limits);

// The distances rounded to Real as the classic reader rounds them (failure 6
// beyond the Real range), as doubles.
std::vector<double> realDistances(const std::vector<double>& distances);

}  // namespace vardelm
