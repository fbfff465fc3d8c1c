// The species pairs of each distance class as partner lists, the form in
// which a permutation test sums cross products fastest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "companion/study/DistanceClasses.h"
#include "companion/study/UninitialisedAllocator.h"
#include "core/ParallelWork.h"

namespace vardelm {

// The pairs a < b of one class: the partners of species a are
// partner[start[a]] .. partner[start[a + 1] - 1], each above a, ascending.
struct PartnerLists {
    std::size_t species = 0;
    std::vector<std::uint32_t> start;
    // Sized without being written, so the lists take memory as they are filled.
    std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>> partner;
    std::size_t largestDegree = 0;  // most partners of one species, both directions counted
    std::size_t pairs() const { return partner.size(); }
};

// The partner lists of a class's pairs, given in the pair walk order
// (a = 0 with b = 1 .. N-1, then a = 1, ...).
PartnerLists partnerListsOf(std::size_t species, std::span<const SpeciesPair> pairs);

// The partner lists of every class.
std::vector<PartnerLists> partnerListsOf(std::size_t species, const std::vector<DistanceClass>& classes);

struct ClassPartners {
    ClassSorting sorting;             // without pair lists
    std::vector<PartnerLists> lists;  // of each class
};

// Told, as the classes are made, a row r once no row before r is read
// again, so that the memory of those rows may be let go.
using RowsDone = std::function<void(std::size_t row)>;

// The pairs sorted into the classes of `limits` and made into partner
// lists, rows of the matrix side by side on the threads of `work`: the
// same classes and lists as sortIntoClasses and partnerListsOf give. Each
// pair's class is found twice (once to count, once to place it) rather
// than kept; limits that fall, which may put a pair in several classes,
// are sorted pair by pair. The pairs are placed and their distances summed
// a share of the rows at a time, the rows in order, `rowsDone` told after
// each share: a matrix whose rows are let go so is held, with the lists,
// in not much more memory than the matrix alone.
ClassPartners sortIntoPartnerLists(const PairDistances& distances, const ClassLimits& limits, const ParallelWork& work,
                                   const RowsDone& rowsDone = {});

}  // namespace vardelm
