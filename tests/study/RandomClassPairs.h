// Random classes for the tests of the side-by-side kernels: each pair
// a < b of the species is in the class with the given probability.
#pragma once

#include <cstdint>
#include <random>

#include <vector>

#include "companion/study/DistanceClasses.h"

namespace vardelm::testing {

inline std::vector<SpeciesPair> randomClassPairs(const std::size_t species, const double density,
                                                 std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<SpeciesPair> pairs;
    for (std::uint32_t a = 0; a < species; ++a)
        for (std::uint32_t b = a + 1; b < species; ++b)
            if (unit(random) < density) pairs.push_back({a, b});
    return pairs;
}

}  // namespace vardelm::testing
