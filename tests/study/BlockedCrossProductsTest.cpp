// The cross-product sums of simulations side by side against the
// straightforward computation, z(a) z(b) summed pair by pair in long
// double, on random studies: a few species to a thousand, classes from
// empty to every pair, values of every scale, blocks not full. Each
// simulation's sums are the same in any lane and beside any others.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "RandomClassPairs.h"
#include "companion/study/BlockedCrossProducts.h"

using namespace vardelm;

namespace {

TEST(BlockedCrossProducts, EqualTheSumPairByPairOnRandomStudies) {
    struct Case {
        std::size_t species;
        double density;  // share of the pairs in the class
        std::size_t simulations;
    };
    const Case cases[] = {{2, 1.0, 1}, {7, 0.5, 8}, {60, 0.0, 3}, {150, 0.05, 8}, {400, 0.3, 5}, {1000, 1.0, 8}};
    std::mt19937_64 random(20270102);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.species);
        const std::vector<SpeciesPair> pairs = vardelm::testing::randomClassPairs(c.species, c.density, random);
        const PartnerLists lists = partnerListsOf(c.species, pairs);
        std::vector<Deviations> block(c.simulations);
        for (std::size_t j = 0; j < c.simulations; ++j) {
            std::vector<double> values(c.species);
            const double scale = std::ldexp(1.0, static_cast<int>(j) * 40 - 100);
            for (double& v : values) v = scale * (3.0 + normal(random));
            block[j] = deviationsOf(values.data(), c.species);
        }
        double sums[kSimulationLanes];
        blockedCrossProductSums(lists, deviationLanes(block, c.species).data(), sums);
        for (std::size_t j = 0; j < c.simulations; ++j) {
            long double expected = 0, magnitude = 0;
            for (const SpeciesPair& p : pairs) {
                const double product = block[j].z[p.a] * block[j].z[p.b];
                expected += product;
                magnitude += std::fabs(product);
            }
            EXPECT_NEAR(sums[j], static_cast<double>(expected), 1e-12 * static_cast<double>(std::fabs(expected)))
                << "simulation " << j << ", terms " << static_cast<double>(magnitude);
            // Alone in the first lane, the same bits.
            double alone[kSimulationLanes];
            blockedCrossProductSums(lists, deviationLanes({block[j]}, c.species).data(), alone);
            EXPECT_EQ(alone[0], sums[j]);
        }
        for (std::size_t j = c.simulations; j < kSimulationLanes; ++j) EXPECT_EQ(sums[j], 0.0);
    }
}

}  // namespace
