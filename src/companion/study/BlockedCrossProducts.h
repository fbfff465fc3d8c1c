// Cross-product sums of several simulations at once: the deviations of
// kSimulationLanes simulations side by side, species by species, so one pass
// over a class's partner lists serves them all and each step adds a whole
// row of lanes (one or two vector registers). The kernel is compiled for
// AVX-512, for AVX2 and for any x86-64, the processor choosing at run time;
// every lane does the same operations in the same order in each, so a
// simulation's sums do not depend on its lane, its block or the processor.
#pragma once

#include <cstddef>
#include <vector>

#include "companion/study/Deviations.h"
#include "companion/study/PartnerLists.h"

namespace vardelm {

inline constexpr std::size_t kSimulationLanes = 8;

// The deviations of up to kSimulationLanes simulations, species by species
// (lanes[a * kSimulationLanes + j] is z(a) of simulation j); lanes without a
// simulation hold zeros.
std::vector<double> deviationLanes(const std::vector<Deviations>& block, std::size_t species);

// For every lane j, the sum over the pairs a < b of `pairs` of
// z_j(a) z_j(b): the partners' deviations summed for each species, times its
// own, those products added with their rounding errors carried along.
void blockedCrossProductSums(const PartnerLists& pairs, const double* lanes, double* sums);

}  // namespace vardelm
