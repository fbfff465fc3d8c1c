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
//
// The tally that counts them serves any way of forming the cross-product
// sums: from partner lists here, from a tree by node in TreePermutations.h.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "companion/study/Alternative.h"
#include "companion/study/PartnerLists.h"
#include "core/ParallelWork.h"

namespace vardelm {

struct PermutationResult {
    bool tested = false;          // false for a class without pairs or values without variance
    double observedI = 0.0;       // Moran's I of the values as given, by the same sums as the permutations
    std::uint64_t asExtreme = 0;  // permutations at least as extreme as the observed I
    std::uint64_t permutations = 0;
    double p = 0.0;  // (1 + asExtreme) / (permutations + 1)
};

// What the test of a class needs to know of it.
struct PermutedClass {
    std::size_t pairs = 0;
    std::size_t largestDegree = 0;  // most partners of one species, both directions counted
};

// The tests of one simulation's classes while they are counted, whichever
// way the cross-product sums are formed: the observed sum of every tested
// class is set first, then each permutation's sums are counted.
struct PermutationTally {
    Alternative alternative = Alternative::twoSided;
    double expected = 0;  // E
    std::vector<PermutationResult> results;
    std::vector<double> factor;     // I = factor * cross-product sum
    std::vector<double> tolerance;  // tau
    std::vector<double> threshold;  // how extreme a permuted I must be to count
};

// The tally of `classes` for N = `species` values whose deviations have the
// sum of squares `sumSquares`; no class is tested when N < 2 or the sum is 0.
PermutationTally startPermutationTally(std::span<const PermutedClass> classes, std::size_t species, double sumSquares,
                                       std::uint64_t permutations, Alternative alternative);

// How far an I lies on the side the alternative looks at.
inline double extremeness(const double i, const double expected, const Alternative alternative) {
    switch (alternative) {
        case Alternative::greater: return i;
        case Alternative::less: return -i;
        case Alternative::twoSided: break;
    }
    return std::fabs(i - expected);
}

// The cross-product sum of tested class c for the values as given, formed
// as the permutations' sums are.
void setObservedSum(PermutationTally& tally, std::size_t c, double sum);

// Whether the sum of tested class c under one permutation is at least as
// extreme as the observed one.
inline bool asExtremeAsObserved(const PermutationTally& tally, const std::size_t c, const double sum) {
    return extremeness(tally.factor[c] * sum, tally.expected, tally.alternative) >= tally.threshold[c];
}

// Counts the sum of tested class c under one permutation.
inline void countPermutedSum(PermutationTally& tally, const std::size_t c, const double sum) {
    if (asExtremeAsObserved(tally, c, sum)) ++tally.results[c].asExtreme;
}

// The results, their p-values set.
std::vector<PermutationResult> finishPermutationTally(PermutationTally&& tally);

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

// The same with random permutations drawn from the stream of (seed, simulation),
// shared out over the threads of `work` (PermutationPieces.h): the same
// permutations, hence the same results, on any number of threads.
std::vector<PermutationResult> randomPermutationPValues(const std::vector<PartnerLists>& classes,
                                                        std::span<const double> values, std::uint64_t permutations,
                                                        std::uint64_t seed, std::uint64_t simulation,
                                                        Alternative alternative,
                                                        const PermutationCheckpoint& checkpoint = {},
                                                        const ParallelWork& work = {});

}  // namespace vardelm
