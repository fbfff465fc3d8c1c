// Cross-product sums of many permutations at once: the permuted deviations of
// kPermutationLanes permutations side by side, one row of lanes per species,
// so one pass over a class's partner lists serves them all and the partners'
// sums stay in vector registers while a species' partners are added. The
// kernel is compiled for AVX-512, for AVX2 and for any x86-64, the processor
// choosing at run time. In each of them every lane does what the plain loop
// over one permutation does, in the same order (a species' partners added in
// list order, their sum times the species' own value, those products added
// species by species), so the sums are the same bits on any processor and in
// any lane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "companion/study/PartnerLists.h"

namespace vardelm {

inline constexpr std::size_t kPermutationLanes = 32;

// One species' value in each permutation; a cache line aligned so that no
// load of the kernel straddles two.
struct alignas(64) PermutationRow {
    double lane[kPermutationLanes];
};

// For every lane j, the sum over the pairs a < b of `pairs` of
// rows[a].lane[j] * rows[b].lane[j], formed as described above.
void permutedCrossProductSums(const PartnerLists& pairs, const PermutationRow* rows, double* sums);

// One build of the kernel, for the tests to run each build this processor can.
struct PermutedSumsKernel {
    const char* name;
    void (*sums)(const PartnerLists& pairs, const PermutationRow* rows, double* sums);
};

// The builds this processor can run, the one permutedCrossProductSums uses first.
std::vector<PermutedSumsKernel> permutedSumsKernels();

}  // namespace vardelm
