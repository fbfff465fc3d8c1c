// Permutation tests of Moran's I for all distance classes of one simulation at
// once: the same permutations of the simulation's values serve every class, so
// rules over whole correlograms stay valid.
//
// With K permutations, the p-value of a class is (1 + X) / (K + 1), X the
// count of permutations k whose I_k is at least as extreme as the observed:
//   two-sided: |I_k - E| >= |I_obs - E| - tau, E = -1/(N - 1),
//   greater:   I_k >= I_obs - tau,
//   less:      I_k <= I_obs + tau.
// A permuted I within tau of the observed counts as a tie, hence as extreme:
// tau = 1e-9 * N * d / S0 (d the most partners of one species in the class,
// S0 twice its pairs) is a billionth of the largest |I| the class allows, far
// above rounding and far below any real difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "companion/study/Alternative.h"
#include "companion/study/PartnerLists.h"

namespace vardelm {

struct PermutationResult {
    bool tested = false;          // false for a class without pairs or values without variance
    double observedI = 0.0;       // Moran's I of the values as given, by the same sums as the permutations
    std::uint64_t asExtreme = 0;  // permutations at least as extreme as the observed I
    std::uint64_t permutations = 0;
    double p = 0.0;  // (1 + asExtreme) / (permutations + 1)
};

// Fills its argument with the next permutation: species a receives the value of species order[a].
using PermutationSource = std::function<void(std::span<std::uint32_t> order)>;

// Tests every class of `classes` on `values` (one per species) with
// `permutations` permutations taken from `source`.
std::vector<PermutationResult> permutationPValues(const std::vector<PartnerLists>& classes,
                                                  std::span<const double> values, std::uint64_t permutations,
                                                  const PermutationSource& source, Alternative alternative);

// Called before each permutation is drawn; it may throw to end a long test
// early (the exception passes through).
using PermutationCheckpoint = std::function<void()>;

// The same with random permutations drawn from the stream of (seed, simulation).
std::vector<PermutationResult> randomPermutationPValues(const std::vector<PartnerLists>& classes,
                                                        std::span<const double> values, std::uint64_t permutations,
                                                        std::uint64_t seed, std::uint64_t simulation,
                                                        Alternative alternative,
                                                        const PermutationCheckpoint& checkpoint = {});

}  // namespace vardelm
