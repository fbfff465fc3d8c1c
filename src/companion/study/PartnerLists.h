// The species pairs of each distance class as partner lists, the form in
// which a permutation test sums cross products fastest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "companion/study/DistanceClasses.h"

namespace vardelm {

// The pairs a < b of one class: the partners of species a are
// partner[start[a]] .. partner[start[a + 1] - 1], each above a, ascending.
struct PartnerLists {
    std::size_t species = 0;
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> partner;
    std::size_t largestDegree = 0;  // most partners of one species, both directions counted
    std::size_t pairs() const { return partner.size(); }
};

// The partner lists of a class's pairs, given in the pair walk order
// (a = 0 with b = 1 .. N-1, then a = 1, ...).
PartnerLists partnerListsOf(std::size_t species, std::span<const SpeciesPair> pairs);

// The partner lists of every class.
std::vector<PartnerLists> partnerListsOf(std::size_t species, const std::vector<DistanceClass>& classes);

}  // namespace vardelm
