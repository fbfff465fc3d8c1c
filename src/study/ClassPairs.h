// The species pairs of each distance class as partner lists, the form in
// which a permutation test sums cross products fastest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vardelm {

// The pairs a < b of one class: the partners of species a are
// partner[start[a]] .. partner[start[a + 1] - 1], each above a, ascending.
struct ClassPairs {
    std::size_t species = 0;
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> partner;
    std::size_t largestDegree = 0;  // most partners of one species, both directions counted
    std::size_t pairs() const { return partner.size(); }
};

// Marks a pair that lies in no class.
inline constexpr int kNoClass = -1;

// The classes' pair lists from the class of every pair a < b, listed in the
// pair walk (a = 0 with b = 1 .. n-1, then a = 1, ...); kNoClass for none.
std::vector<ClassPairs> classPairsFrom(std::size_t species, std::size_t classes, std::span<const int> classOfPair);

}  // namespace vardelm
