// The cross-product sums of permutations side by side, in every build of the
// kernel this processor runs, against the straightforward computation on
// random studies: z(a) z(b) summed pair by pair in long double, and the plain
// double loop over one permutation at a time, a species' partners summed
// first, whose bits every lane must give (the permutation counts rest on it).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "RandomClassPairs.h"
#include "companion/study/PermutedCrossProducts.h"

using namespace vardelm;

namespace {

TEST(PermutedCrossProducts, EveryBuildEqualsTheStraightforwardSums) {
    struct Case {
        std::size_t species;
        double density;  // share of the pairs in the class
        int exponent;    // the values' scale, a power of two
    };
    const Case cases[] = {{1, 1.0, 0},     {2, 1.0, 0},   {7, 0.5, -300}, {60, 0.0, 0},
                          {150, 0.05, 40}, {200, 1.0, 0}, {401, 0.3, 200}};
    const std::vector<PermutedSumsKernel> kernels = permutedSumsKernels();
    ASSERT_FALSE(kernels.empty());
    std::mt19937_64 random(20270102);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.species);
        const std::vector<SpeciesPair> pairs = vardelm::testing::randomClassPairs(c.species, c.density, random);
        const PartnerLists lists = partnerListsOf(c.species, pairs);
        std::vector<PermutationRow> rows(c.species);
        for (PermutationRow& row : rows)
            for (double& v : row.lane) v = std::ldexp(normal(random), c.exponent);

        double expected[kPermutationLanes], plain[kPermutationLanes];
        for (std::size_t j = 0; j < kPermutationLanes; ++j) {
            long double exact = 0;
            for (const SpeciesPair& p : pairs) exact += static_cast<long double>(rows[p.a].lane[j]) * rows[p.b].lane[j];
            expected[j] = static_cast<double>(exact);
            double sum = 0;
            for (std::size_t a = 0; a < c.species; ++a) {
                if (lists.start[a] == lists.start[a + 1]) continue;
                double partners = rows[lists.partner[lists.start[a]]].lane[j];
                for (std::uint32_t k = lists.start[a] + 1; k < lists.start[a + 1]; ++k)
                    partners += rows[lists.partner[k]].lane[j];
                sum += rows[a].lane[j] * partners;
            }
            plain[j] = sum;
        }
        for (const PermutedSumsKernel& kernel : kernels) {
            SCOPED_TRACE(kernel.name);
            double sums[kPermutationLanes];
            kernel.sums(lists, rows.data(), sums);
            for (std::size_t j = 0; j < kPermutationLanes; ++j) {
                EXPECT_NEAR(sums[j], expected[j], 1e-12 * std::fabs(expected[j])) << "lane " << j;
                EXPECT_EQ(sums[j], plain[j]) << "lane " << j;
            }
        }
    }
}

}  // namespace
