// One simulation of a trait along a tree: a walk from the root that draws
// every node's value from its parent's by the branch's transition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "companion/simulation/BranchTransitions.h"
#include "companion/study/RandomStream.h"

namespace vardelm {

// The random stream of simulation `simulation` (numbered from 1) under
// `seed`, kept apart from the permutation streams of the same seed and number.
RandomStream traitStreamFor(std::uint64_t seed, std::uint64_t simulation);

// Fills `nodeValues` (one per node) with simulation `simulation` under
// `seed`: one standard normal deviate per node, drawn in preorder from the
// simulation's own stream. The values depend on the transitions, the seed
// and the simulation's number alone.
void simulateNodes(const BranchTransitions& steps, std::uint64_t seed, std::uint64_t simulation,
                   std::span<double> nodeValues);

}  // namespace vardelm
