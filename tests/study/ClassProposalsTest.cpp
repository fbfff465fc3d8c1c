// Proposed limits under vardelm's rules, checked by counting the pairs of
// each proposed class directly: exactly K classes, none empty, whenever the
// pairs hold K distinct distances (else one per distinct distance), every
// pair in a class, limits rising from the shortest distance (or a shorter
// number that counts as equal to it), and without
// ties each class within one pair of P / K. Then the short limits between
// two distances, and equal widths worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "companion/study/ClassProposals.h"

using namespace vardelm;

namespace {

// The pair counts of the classes Lk <= d < Lk+1, the last with d = LK+1, a
// distance within 1e-9 |L| of a limit L at it.
std::vector<std::size_t> directCounts(const std::vector<double>& pairs, const std::vector<double>& limits) {
    std::vector<std::size_t> counts(limits.size() - 1, 0);
    const auto atOrAbove = [](double d, double limit) { return d >= limit - 1e-9 * std::fabs(limit); };
    for (const double d : pairs)
        for (std::size_t k = 0; k + 1 < limits.size(); ++k) {
            const bool last = k + 2 == limits.size();
            const double upper = limits[k + 1];
            if (atOrAbove(d, limits[k]) && (!atOrAbove(d, upper) || (last && d <= upper + 1e-9 * std::fabs(upper))))
                ++counts[k];
        }
    return counts;
}

TEST(ClassProposals, EqualPairsGiveEveryClassTheDistancesAllow) {
    std::mt19937_64 random(4711);
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = 3 + random() % 30;
        const int distinctValues = 1 + static_cast<int>(random() % 40);  // small: many ties
        const double scale = std::pow(10.0, static_cast<double>(random() % 9) - 6.0);
        std::vector<double> d(n * n, 0);
        std::vector<double> pairs;
        std::set<double> distinct;
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b) {
                const double v = scale * (1 + static_cast<double>(random() % static_cast<unsigned>(distinctValues)));
                d[a * n + b] = d[b * n + a] = v;
                pairs.push_back(v);
                distinct.insert(v);
            }
        const std::size_t asked = 1 + random() % 12;
        SCOPED_TRACE("round " + std::to_string(round) + ": N " + std::to_string(n) + ", K " + std::to_string(asked));
        const ClassProposal p = proposeEqualPairs(d, n, asked, RuleSet::vardelm);
        EXPECT_EQ(p.distinctDistances, distinct.size());
        ASSERT_EQ(p.limits.size(), std::min(asked, distinct.size()) + 1);
        EXPECT_LE(std::fabs(p.limits.front() - *distinct.begin()), 1e-9 * *distinct.begin());
        for (std::size_t k = 1; k < p.limits.size(); ++k) EXPECT_LT(p.limits[k - 1], p.limits[k]);
        const std::vector<std::size_t> counts = directCounts(pairs, p.limits);
        std::size_t total = 0;
        for (const std::size_t c : counts) {
            EXPECT_GT(c, 0u);
            total += c;
        }
        EXPECT_EQ(total, pairs.size());
    }
}

TEST(ClassProposals, EqualPairsWithoutTiesWithinOnePairOfTheShare) {
    std::mt19937_64 random(99);
    for (const std::size_t asked : {2u, 3u, 7u, 20u}) {
        const std::size_t n = 23;
        std::vector<double> d(n * n, 0), pairs;
        std::uniform_real_distribution<double> uniform(0.001, 0.05);
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b) pairs.push_back(d[a * n + b] = d[b * n + a] = uniform(random));
        const ClassProposal p = proposeEqualPairs(d, n, asked, RuleSet::vardelm);
        ASSERT_EQ(p.limits.size(), asked + 1);
        const double share = static_cast<double>(pairs.size()) / static_cast<double>(asked);
        for (const std::size_t c : directCounts(pairs, p.limits))
            EXPECT_LE(std::fabs(static_cast<double>(c) - share), 1.0);
    }
}

TEST(ClassProposals, ShortNumbersBetweenAndAbove) {
    struct Case {
        double low, high, within;
    };
    const Case cases[] = {
        {0.0123, 0.0156, 0.015},  {1, 2, 2},          {2.5, 2.6, 2.6},
        {0.999, 1.0001, 1},       {-0.5, -0.2, -0.2}, {0.1234567, 0.1234568, 0.1234568},
        {1e-300, 3e-300, 3e-300},
    };
    for (const Case& c : cases) EXPECT_EQ(shortestWithin(c.low, c.high), c.within) << c.low << " " << c.high;
    EXPECT_EQ(shortestAbove(4), 4.01);
    EXPECT_EQ(shortestAbove(0.0987), 0.099);
    EXPECT_EQ(shortestAbove(0.1000000000116), 0.101);
    EXPECT_GT(shortestAbove(0.1), 0.1);
}

TEST(ClassProposals, EqualWidthFromTheShortestToTheLongest) {
    // Distances 1 1 1 2 2 3 3 3 3 4.
    const std::vector<double> tied = {0, 1, 1, 1, 2, 1, 0, 2, 3, 3, 1, 2, 0, 3, 3, 1, 3, 3, 0, 4, 2, 3, 3, 4, 0};
    EXPECT_EQ(proposeEqualWidth(tied, 5, 3, RuleSet::vardelm).limits, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(proposeEqualWidth(tied, 5, 2, RuleSet::vardelm).limits, (std::vector<double>{1, 2.5, 4}));
    // One distance only: one class, just wider than it.
    const std::vector<double> same = {0, 2, 2, 0};
    EXPECT_EQ(proposeEqualWidth(same, 2, 4, RuleSet::vardelm).limits, (std::vector<double>{2, 2.01}));
    EXPECT_EQ(proposeEqualPairs(same, 2, 4, RuleSet::vardelm).limits, (std::vector<double>{2, 2.01}));
}

}  // namespace
