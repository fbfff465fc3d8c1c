// Distance classes as the classic result files sort the pairs: the distances
// and limits in Real, class C holding the pairs a < b with
// L(C) <= d(a, b) < L(C+1), the first limit raised as the dialogue raises it.
// Each class's binary weight matrix is summarised by its pairs and the
// weight sums S0, S1 and S2 that Moran's I needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Arithmetic.h"

namespace vardelm {

struct SpeciesPair {
    std::uint32_t a = 0;  // a < b, counted from 0
    std::uint32_t b = 0;
};

struct DistanceClass {
    Real lower = 0;  // L(C), included
    Real upper = 0;  // L(C+1), excluded
    std::size_t pairs = 0;
    std::size_t speciesWithPartner = 0;  // species with at least one pair in the class
    double s0 = 0;                       // sum of the weights, both directions
    double s1 = 0;
    double s2 = 0;
    // The pairs of the class in the order (0,1), (0,2), ..., (N-2, N-1).
    // Limits that are not increasing may put a pair into several classes,
    // as they do in the classic files.
    std::vector<SpeciesPair> pairList;
};

// The limits as typed, with the first raised by 0.001 once for every limit
// typed, each sum rounded to Real.
std::vector<Real> adjustedLimits(const std::vector<Real>& typed);

// `distances` is N by N in Real; `limits` are the adjusted limits (k + 1 of them).
std::vector<DistanceClass> sortIntoClasses(const std::vector<Real>& distances, std::size_t species,
                                           const std::vector<Real>& limits);

// The distances rounded to Real as the classic reader rounds them (failure 6
// beyond the Real range).
std::vector<Real> realDistances(const std::vector<double>& distances);

}  // namespace vardelm
