// What the benchmarks of the kernels share: the median of timed runs, and
// classes drawn at random, every pair a < b of the species in one of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "companion/study/PartnerLists.h"

namespace vardelm::bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The partner lists of `classes` classes of `species` species, each pair in
// a class drawn from `random`.
inline std::vector<PartnerLists> randomPartnerLists(const std::size_t species, const std::size_t classes,
                                                    std::mt19937_64& random) {
    std::vector<std::vector<SpeciesPair>> pairs(classes);
    for (std::uint32_t a = 0; a < species; ++a)
        for (std::uint32_t b = a + 1; b < species; ++b) pairs[random() % classes].push_back({a, b});
    std::vector<PartnerLists> lists;
    for (const auto& c : pairs) lists.push_back(partnerListsOf(species, c));
    return lists;
}

}  // namespace vardelm::bench
