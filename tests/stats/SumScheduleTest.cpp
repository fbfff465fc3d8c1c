// The sums of many classes formed side by side, against each class's
// products z[a] z[b] added one after another from +0.
#include "classic/stats/SumSchedule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace vardelm;

namespace {

Real addedInOrder(const std::vector<Real>& z, const std::vector<std::uint16_t>& codes) {
    Real sum = 0.0f;
    for (const std::uint16_t code : codes) {
        const Real product = z[static_cast<std::size_t>(code >> 8)] * z[static_cast<std::size_t>(code & 0xFF)];
        sum = sum + product;
    }
    return sum;
}

bool sameBits(const Real a, const Real b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Classes of equal and very different sizes, none, one or many more than a
// group's lanes; deviations whose products cancel, zeros of either sign
// (a class of -0 products only sums to +0), values whose order of addition
// matters, and products or sums that overflow. Deviation 0 is -0 or +0.
TEST(SumSchedule, AddsEachClassInItsOwnOrder) {
    std::mt19937 random(9);
    const int n = 127;
    std::vector<Real> z(n + 1);
    const std::vector<Real> palette = {-0.0f, 0.0f, 1e-8f, -1e-8f, 1.0f, -1.0f, 3e19f, 1e10f, -1e10f, 0.1f, 7.5f};
    std::uniform_int_distribution<std::size_t> pick(0, palette.size() - 1);
    std::uniform_real_distribution<Real> spread(-5, 5);
    for (int a = 1; a <= n; ++a) z[static_cast<std::size_t>(a)] = a % 3 == 0 ? spread(random) : palette[pick(random)];
    std::uniform_int_distribution<int> species(1, n);
    const auto randomPair = [&] {
        const int a = species(random);
        const int b = species(random);
        return a < b ? pairCode(a, b) : b < a ? pairCode(b, a) : pairCode(1, 2);
    };

    const struct {
        const char* label;
        std::vector<int> sizes;  // slot c, -1 for a class left out
    } cases[] = {
        {"one class", {-1, 5}},
        {"equal sizes", {-1, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"nine classes", {-1, 3, 8, 1, 0, 12, 7, 7, 2, 5}},
        {"very different sizes", {-1, 400, 1, 0, 30, 2, 150, 0, 3}},
        {"classes left out", {-1, -1, 6, -1, 4, 11, -1, 0}},
        {"only empty classes", {-1, 0, 0, 0}},
        {"many classes", std::vector<int>(130, 17)},
    };
    for (const Real zero : {0.0f, -0.0f}) {
        z[0] = zero;
        for (const auto& c : cases) {
            std::vector<std::vector<std::uint16_t>> codes(c.sizes.size());
            std::vector<const std::vector<std::uint16_t>*> classCodes(c.sizes.size(), nullptr);
            for (std::size_t k = 0; k < c.sizes.size(); ++k) {
                if (c.sizes[k] < 0) continue;
                for (int j = 0; j < c.sizes[k]; ++j) codes[k].push_back(randomPair());
                classCodes[k] = &codes[k];
            }
            const SumSchedule schedule = scheduleSums(classCodes);
            std::size_t additions = 0;
            for (const int size : c.sizes) additions += size > 0 ? static_cast<std::size_t>(size) : 0;
            EXPECT_EQ(schedule.additions, additions) << c.label;
            const Real untouched = 12345.0f;
            std::vector<Real> sums(c.sizes.size(), untouched);
            addScheduled(schedule, z.data(), sums.data());
            for (std::size_t k = 0; k < c.sizes.size(); ++k) {
                const Real expected = c.sizes[k] < 0 ? untouched : addedInOrder(z, codes[k]);
                EXPECT_TRUE(sameBits(sums[k], expected))
                    << c.label << ", class " << k << ", Z(0) " << zero << ": " << sums[k] << " vs " << expected;
            }
        }
    }
}

// A class whose products are all -0 sums to +0, padded or not.
TEST(SumSchedule, SumsOfNegativeZerosAreZero) {
    const std::vector<Real> z = {-0.0f, 2.0f, -0.0f, 3.0f};
    const std::vector<std::uint16_t> short_ = {pairCode(1, 2)};
    const std::vector<std::uint16_t> long_ = {pairCode(1, 2), pairCode(2, 3), pairCode(1, 2), pairCode(2, 3)};
    const SumSchedule schedule = scheduleSums({&short_, &long_});
    Real sums[2] = {1, 1};
    addScheduled(schedule, z.data(), sums);
    EXPECT_TRUE(sameBits(sums[0], 0.0f));
    EXPECT_TRUE(sameBits(sums[1], 0.0f));
}

}  // namespace
