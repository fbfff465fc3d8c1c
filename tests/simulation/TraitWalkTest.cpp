// The values of a simulation are fixed by the seed and its number for good:
// the first deviates of three streams against those computed from the
// published algorithms alone (trait_stream_reference.py beside this file),
// read through white noise of variance 1, whose node values are the
// deviates themselves.
#include <gtest/gtest.h>

#include <vector>

#include "companion/simulation/TraitWalk.h"

namespace {

using namespace vardelm;

TEST(TraitWalk, FirstValuesOfThePublishedAlgorithms) {
    Tree tree;
    tree.parent = {kNoParent, 0, 1, 1, 0};
    tree.branchLength = {0, 1, 1, 2, 3};
    tree.tipNode = {2, 3, 4};
    tree.tipNames = {"A", "B", "C"};
    TraitModel noise;
    noise.kind = TraitModelKind::WhiteNoise;
    const BranchTransitions steps = branchTransitions(tree, noise);
    struct Case {
        std::uint64_t seed, simulation;
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {1, 1, {-1.3071543635488236, -0.6574358365941395, -0.6861458783733219, -0.45030760959269084, 0.1497706314221515}},
        {1, 2, {-0.2515709735671849, 1.3391938947052118, 1.3599237828728563, 0.756169773098119, 0.16117093771064184}},
        {2027, 1,
         {1.3391980393386005, 1.6209996142600793, 1.1271001567996217, 0.35059332078553757, -1.9918335058074632}},
    };
    for (const Case& c : cases) {
        std::vector<double> values(5);
        simulateNodes(steps, c.seed, c.simulation, values);
        EXPECT_EQ(values, c.values) << "seed " << c.seed << ", simulation " << c.simulation;
    }
}

}  // namespace
