// The sums of many classes formed side by side, against each class's
// products added one after another from +0.
#include "stats/SumSchedule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace vardelm;

namespace {

Real addedInOrder(const std::vector<Real>& product, const std::vector<std::uint16_t>& cells) {
    Real sum = 0.0f;
    for (const std::uint16_t k : cells) sum = sum + product[k];
    return sum;
}

bool sameBits(const Real a, const Real b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Classes of equal and very different sizes, none, one or many more than a
// group's lanes; products that cancel, zeros of either sign (a class of
// -0 products only sums to +0), values whose order of addition matters, and
// sums that overflow.
TEST(SumSchedule, AddsEachClassInItsOwnOrder) {
    std::mt19937 random(9);
    const std::size_t cellsCount = 2000;
    std::vector<Real> product(cellsCount);
    const std::vector<Real> palette = {-0.0f, 0.0f, 1e-8f, -1e-8f, 1.0f, -1.0f, 3e38f, 1e20f, -1e20f, 0.1f, 7.5f};
    std::uniform_int_distribution<std::size_t> pick(0, palette.size() - 1);
    std::uniform_real_distribution<Real> spread(-5, 5);
    for (std::size_t k = 1; k < cellsCount; ++k) product[k] = k % 3 == 0 ? spread(random) : palette[pick(random)];
    product[0] = 0.0f;  // the padding
    std::uniform_int_distribution<int> cell(1, static_cast<int>(cellsCount) - 1);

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
    for (const auto& c : cases) {
        std::vector<std::vector<std::uint16_t>> cells(c.sizes.size());
        std::vector<const std::vector<std::uint16_t>*> classCells(c.sizes.size(), nullptr);
        for (std::size_t k = 0; k < c.sizes.size(); ++k) {
            if (c.sizes[k] < 0) continue;
            for (int j = 0; j < c.sizes[k]; ++j) cells[k].push_back(static_cast<std::uint16_t>(cell(random)));
            classCells[k] = &cells[k];
        }
        const SumSchedule schedule = scheduleSums(classCells, 0);
        std::size_t additions = 0;
        for (const int size : c.sizes) additions += size > 0 ? static_cast<std::size_t>(size) : 0;
        EXPECT_EQ(schedule.additions, additions) << c.label;
        const Real untouched = 12345.0f;
        std::vector<Real> sums(c.sizes.size(), untouched);
        addScheduled(schedule, product.data(), sums.data());
        for (std::size_t k = 0; k < c.sizes.size(); ++k) {
            const Real expected = c.sizes[k] < 0 ? untouched : addedInOrder(product, cells[k]);
            EXPECT_TRUE(sameBits(sums[k], expected))
                << c.label << ", class " << k << ": " << sums[k] << " vs " << expected;
        }
    }
}

// A class whose products are all -0 sums to +0, padded or not.
TEST(SumSchedule, SumsOfNegativeZerosAreZero) {
    std::vector<Real> product = {0.0f, -0.0f, -0.0f};
    const std::vector<std::uint16_t> short_ = {1};
    const std::vector<std::uint16_t> long_ = {1, 2, 1, 2};
    const SumSchedule schedule = scheduleSums({&short_, &long_}, 0);
    Real sums[2] = {1, 1};
    addScheduled(schedule, product.data(), sums);
    EXPECT_TRUE(sameBits(sums[0], 0.0f));
    EXPECT_TRUE(sameBits(sums[1], 0.0f));
}

}  // namespace
