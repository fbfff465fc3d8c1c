/*
 * Draws one simulation in a single pass over the nodes, using a stream derived from the seed and
 * the simulation's number, so simulations can be run in any order.
 */
#include "companion/simulation/TraitWalk.h"

#include "companion/simulation/NormalDeviates.h"

namespace vardelm {

namespace {

// Keys the trait streams apart from the permutation streams, which
// randomStreamFor gives the same seed and simulation number.
constexpr std::uint64_t kTraitStreamKey = 0x7472616974730001u;

}  // namespace

RandomStream traitStreamFor(const std::uint64_t seed, const std::uint64_t simulation) {
    return randomStreamFor(mix64(seed ^ kTraitStreamKey), simulation);
}

void simulateNodes(const BranchTransitions& steps, const std::uint64_t seed, const std::uint64_t simulation,
                   const std::span<double> nodeValues) {
    NormalDeviates deviates = normalDeviatesFrom(traitStreamFor(seed, simulation));
    const std::size_t nodes = steps.parent.size();
    if (nodes == 0) return;
    // Node 0 is the root; nodeValues must have room for every node, as its size is not checked.
    nodeValues[0] = steps.shift[0] + steps.spread[0] * nextNormal(deviates);
    if (steps.additive) {
        for (std::size_t node = 1; node < nodes; ++node)
            nodeValues[node] = nodeValues[steps.parent[node]] + steps.spread[node] * nextNormal(deviates);
        return;
    }
    // Preorder puts each parent before its children, so its value is ready. Scale 0.5, parent 4,
    // shift 1, spread 2 and deviate -0.5 give 2 + 1 - 1 = 2.
    for (std::size_t node = 1; node < nodes; ++node)
        nodeValues[node] = steps.scale[node] * nodeValues[steps.parent[node]] + steps.shift[node] +
                           steps.spread[node] * nextNormal(deviates);
}

}  // namespace vardelm
