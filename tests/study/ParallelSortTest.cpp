// Values sorted on several threads: the order std::sort gives (with -0
// before 0) for values with many ties, none, and signed zeros, whatever the
// threads; and the proposals of classes made from such a sorting the same
// as those of one thread, for the whole matrix and its upper part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "companion/study/ClassProposals.h"
#include "companion/study/ParallelSort.h"

using namespace vardelm;

namespace {

// Threads that run the items one after another, the last first.
ParallelWork backwards(const unsigned threads) {
    return {threads, [](const std::size_t count, const std::function<void(std::size_t)>& item) {
                for (std::size_t k = count; k-- > 0;) item(k);
            }};
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TEST(ParallelSort, TheOrderOfOneSort) {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> uniform(-1, 1);
    const std::function<double()> kinds[] = {
        [&] { return uniform(random); },                                // no ties
        [&] { return std::floor(uniform(random) * 5); },                // a few values, -0 among them
        [&] { return uniform(random) < 0.9 ? 2.5 : uniform(random); },  // one value nearly everywhere
        [&] { return uniform(random) < 0   ? -0.0
                     : uniform(random) < 0 ? 0.0
                                           : 1.0; },  // signed zeros
    };
    for (const auto& kind : kinds) {
        for (const std::size_t n : {std::size_t{1000}, std::size_t{200000}}) {
            std::vector<double> values(n);
            for (double& v : values) v = kind();
            // In spans of uneven sizes, as the rows of a matrix.
            std::vector<std::span<const double>> spans;
            for (std::size_t start = 0, size = 1; start < n; start += size, size = size * 3 % 1001 + 1)
                spans.emplace_back(values.data() + start, std::min(size, n - start));
            std::vector<double> expected = values;
            std::stable_sort(expected.begin(), expected.end());
            std::stable_partition(expected.begin(), expected.end(),
                                  [](double x) { return x < 0 || (x == 0 && std::signbit(x)); });
            for (const unsigned threads : {1u, 2u, 15u}) {
                SCOPED_TRACE(std::to_string(n) + " values on " + std::to_string(threads) + " threads");
                EXPECT_TRUE(sameBits(sortedInParallel(spans, backwards(threads)), expected));
            }
        }
    }
}

TEST(ParallelSort, ProposalsAsOnOneThread) {
    std::mt19937_64 random(9);
    const std::size_t n = 420;  // enough pairs to be sorted side by side
    for (const bool ties : {true, false}) {
        std::vector<double> matrix(n * n, 0), upper;
        std::uniform_real_distribution<double> uniform(0, 10);
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b) {
                const double d = ties ? std::floor(uniform(random) * 3) : uniform(random);
                matrix[a * n + b] = matrix[b * n + a] = d;
                upper.push_back(d);
            }
        for (const RuleSet rules : {RuleSet::vardelm, RuleSet::classic}) {
            for (const std::size_t classes : {std::size_t{1}, std::size_t{7}, std::size_t{40}}) {
                const ClassProposal pairs = proposeEqualPairs(matrix, n, classes, rules);
                const ClassProposal width = proposeEqualWidth(matrix, n, classes, rules);
                for (const unsigned threads : {3u, 15u}) {
                    SCOPED_TRACE(std::string(ruleSetName(rules)) + (ties ? ", ties, " : ", ") +
                                 std::to_string(classes) + " classes on " + std::to_string(threads) + " threads");
                    const ClassProposal p =
                        proposeEqualPairs(upperDistances(upper, n), classes, rules, backwards(threads));
                    EXPECT_TRUE(sameBits(p.limits, pairs.limits));
                    EXPECT_EQ(p.distinctDistances, pairs.distinctDistances);
                    const ClassProposal w =
                        proposeEqualWidth(upperDistances(upper, n), classes, rules, backwards(threads));
                    EXPECT_TRUE(sameBits(w.limits, width.limits));
                    EXPECT_EQ(w.distinctDistances, width.distinctDistances);
                }
            }
        }
    }
}

}  // namespace
