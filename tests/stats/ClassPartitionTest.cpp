// The classes found in one walk of the pairs, against the class test itself
// (L(c) <= d < L(c + 1)) applied to every pair and class.
#include "classic/stats/ClassPartition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace vardelm;

namespace {

constexpr Real kInfinity = std::numeric_limits<Real>::infinity();
constexpr Real kNaN = std::numeric_limits<Real>::quiet_NaN();

// Equal neighbours and zeros of either sign pass in both orders. A NaN beside another limit gives
// false, even in last place, because no ordered comparison with it holds.
TEST(ClassPartition, LimitsNeverFallByTheComparisonOfTheClassTest) {
    const struct {
        std::vector<Real> limits;
        bool neverFall;
    } cases[] = {
        {{0, 1, 2, 3}, true},
        {{0, 1, 1, 3}, true},  // an empty class between
        {{0.0f, -0.0f, 1}, true},
        {{-0.0f, 0.0f, 1}, true},
        {{-kInfinity, -1e30f, 1e30f, kInfinity}, true},
        {{5}, true},
        {{0, 2, 1, 3}, false},
        {{3, 2}, false},
        {{0, kNaN, 2}, false},
        {{kNaN, kNaN}, false},
        {{0, 1, kNaN}, false},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const Real limit : c.limits) label += std::to_string(limit) + " ";
        EXPECT_EQ(limitsNeverFall(c.limits.data(), static_cast<int>(c.limits.size())), c.neverFall) << label;
    }
}

// Every distance among the limits, at each limit, just beside it, zeros of
// either sign and the ends of the range: the count is that of a plain walk.
TEST(ClassPartition, CountsTheLimitsAtOrBelowADistanceAsAWalkDoes) {
    // The limits of a set never fall, and equal ones count separately: among the nine ones a
    // distance of 1 gives 9, the next Real below it 0.
    const std::vector<std::vector<Real>> limitSets = {
        {0.001f},
        {-1, 0, 0, 0.5f, 2},
        {-0.0f, 0.0f},
        {0.0f, -0.0f, 0.0f, 3},
        {-kInfinity, 1, kInfinity},
        {1, 2, 3, 4, 5, 6, 7},
        {1, 2, 3, 4, 5, 6, 7, 8},
        {1, 1, 1, 1, 1, 1, 1, 1, 1},
    };
    std::vector<Real> many;
    for (int k = 0; k < 128; ++k) many.push_back(std::ldexp(static_cast<Real>(k), -3));
    std::vector<std::vector<Real>> all = limitSets;
    all.push_back(many);
    for (const std::vector<Real>& limits : all) {
        // The last two round to the smallest subnormals and must not be taken for zero: -1e-45f
        // lies below a limit of 0, whereas -0.0f equals it and counts it.
        std::vector<Real> distances = {-0.0f, 0.0f, -kInfinity, kInfinity, 1e38f, -1e38f, 1e-45f, -1e-45f};
        for (const Real limit : limits) {
            distances.push_back(limit);
            // The adjacent Reals show which side is closed: a limit of 2 is counted at 2 and just
            // above, not just below.
            distances.push_back(std::nextafter(limit, kInfinity));
            distances.push_back(std::nextafter(limit, -kInfinity));
        }
        for (const Real d : distances) {
            int walk = 0;
            for (const Real limit : limits) walk += limit <= d ? 1 : 0;
            EXPECT_EQ(limitsAtOrBelow(limits.data(), static_cast<int>(limits.size()), d), walk)
                << "distance " << d << " among " << limits.size() << " limits from " << limits[0];
        }
    }
}

// The pairs of each class in pair-walk order and the counts of each row,
// as the class test finds them, for matrices with ties at the limits.
TEST(ClassPartition, FindsThePairsOfEachClassInPairWalkOrder) {
    std::mt19937 random(44);
    // Many of these values are also limits below, so ties are frequent. Infinity belongs to no
    // class, even under a last limit of infinity, because the upper bound is excluded.
    const std::vector<Real> palette = {-2, -0.0f, 0, 0.5f, 1, 1.5f, 2, 3, 1e30f, -1e30f, kInfinity};
    // Repeated limits make empty classes: in the second set class 4 is [1, 1), and class 2 lies
    // between two zeros that compare equal.
    const std::vector<std::vector<Real>> limitSets = {
        {0, 1, 2, 3}, {-1, -0.0f, 0.0f, 1, 1, 1.5f, 10}, {-kInfinity, 0, kInfinity}, {0.25f, 0.75f},
        {5, 6, 7},  // no pair in any class
    };
    for (const int n : {2, 3, 7, 30, 127})
        for (const std::vector<Real>& limits : limitSets) {
            // Species are numbered from 1, so no pair uses row or column 0: with n = 3 the stride
            // is 4 and pair 2, 3 lies at 2 * 4 + 3 = 11.
            const int stride = n + 1;
            std::vector<Real> distance(static_cast<std::size_t>(stride * stride), 0.0f);
            std::uniform_int_distribution<std::size_t> pick(0, palette.size() - 1);
            for (Real& d : distance) d = palette[pick(random)];
            const int count = static_cast<int>(limits.size());
            PairPartition partition;
            partitionPairs(partition, distance.data(), n, limits.data(), count);
            // There is one entry per limit but one class fewer; classes count from 1, so entry 0
            // is not compared.
            ASSERT_EQ(partition.cells.size(), limits.size());
            for (int c = 1; c < count; ++c) {
                std::vector<std::uint16_t> expected;
                std::vector<int> rows(static_cast<std::size_t>(stride), 0);
                for (int a = 1; a < n; ++a)
                    for (int b = a + 1; b <= n; ++b) {
                        const Real d = distance[static_cast<std::size_t>(a * stride + b)];
                        if (limits[static_cast<std::size_t>(c - 1)] <= d && d < limits[static_cast<std::size_t>(c)]) {
                            // For n = 3 the walk is 1-2, 1-3, 2-3; the vectors are compared
                            // element by element, so another order fails.
                            expected.push_back(pairCode(a, b));
                            // A pair counts for both its species, so the row counts of a class add
                            // up to twice its pairs.
                            ++rows[static_cast<std::size_t>(a)];
                            ++rows[static_cast<std::size_t>(b)];
                        }
                    }
                const std::string label = "N " + std::to_string(n) + ", class " + std::to_string(c) + " of " +
                                          std::to_string(count - 1) + " from " + std::to_string(limits[0]);
                EXPECT_EQ(partition.cells[static_cast<std::size_t>(c)], expected) << label;
                for (int a = 1; a <= n; ++a)
                    EXPECT_EQ(partition.rowCounts[static_cast<std::size_t>(c * stride + a)],
                              rows[static_cast<std::size_t>(a)])
                        << label << ", species " << a;
            }
        }
}

}  // namespace
