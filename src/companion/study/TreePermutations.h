// Permutation tests of Moran's I on a tree, summed by node: each
// permutation of a simulation's values is one more simulation of the same
// kind, so several of them are summed side by side in one walk of the tree
// (TreeClasses.h), and no distance matrix is formed. The permutations are
// those the tests on partner lists draw for the same seed and simulation,
// and they are counted by the same tally (PermutationP.h), so the two give
// the same p-values wherever rounding cannot decide.
//
// The sums by node are exact before their one rounding: a permutation whose
// I equals the observed one (one that swaps equal values, or tips that meet
// their partners alike) gives the observed I to the last bit, and counts as
// extreme whatever the tolerance. The sums of partner lists round on the
// way, within the tolerance. Only a permuted I that lies within a rounding
// of the tolerance's edge, a billionth of the class's largest |I| away from
// the observed, can be counted on one way and not on the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "companion/study/Alternative.h"
#include "companion/study/PermutationP.h"
#include "companion/study/TreeClasses.h"
#include "core/ParallelWork.h"

namespace vardelm {

// Tests every class of `classes` on `values` (one per species) with
// `permutations` permutations drawn from the stream of (seed, simulation),
// `lanes` of them (at most kTreeSimulationLanes) summed side by side; the
// observed values share the first walk. `checkpoint`, when given, is called
// before each permutation is drawn. With threads in `parallel`, the walks
// are shared out over them (PermutationPieces.h), each thread with work of
// its own, and the observed values walked on their own in `work`: the same
// permutations, hence the same results, on any number of threads.
// The work of the calling thread's walks by node, kept from one walk to the
// next: the simulations' walks and the permutations' share it, so that a
// thread holds one whichever it runs.
TreeSumsWork& threadTreeSumsWork();

std::vector<PermutationResult> treePermutationPValues(const TreeClasses& classes, std::span<const double> values,
                                                      std::uint64_t permutations, std::uint64_t seed,
                                                      std::uint64_t simulation, Alternative alternative,
                                                      std::size_t lanes, TreeSumsWork& work,
                                                      const PermutationCheckpoint& checkpoint = {},
                                                      const ParallelWork& parallel = {});

}  // namespace vardelm
