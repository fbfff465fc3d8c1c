// The classes sorted straight into partner lists, rows side by side: the
// same classes, counts, sums and lists as the pairs sorted one by one in
// the order of the pair walk, for the whole matrix and for its part right
// of the diagonal, under both rule sets, whatever the threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "companion/study/PartnerLists.h"

using namespace vardelm;

namespace {

// A linear congruential generator whose unsigned product and sum wrap modulo 2^64. It gives the
// same matrices with every standard library, which std::uniform_real_distribution does not
// promise.
struct Draw {
    std::uint64_t state;
    double uniform() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The shift leaves the upper 53 bits, which a double holds exactly, so the result lies in
        // [0, 1) and never rounds up to 1.
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
};

// A symmetric matrix with many ties (a few distinct distances, some on the
// limits) or none, and its part right of the diagonal.
std::vector<double> randomMatrix(const std::size_t n, const bool ties, Draw& draw) {
    std::vector<double> d(n * n, 0);
    // With ties the distances are 0, 0.5, 1 .. 3.5: a draw of 0.3 gives floor(2.4) / 2 = 1, which
    // is exactly a limit of the first set below. Without ties they spread over [0, 4). The
    // diagonal stays 0.
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b)
            d[a * n + b] = d[b * n + a] = ties ? std::floor(draw.uniform() * 8) / 2 : draw.uniform() * 4;
    return d;
}

// Row by row, the pairs of each species with the higher-numbered ones, n (n - 1) / 2 values in
// all; none for n of 0 or 1.
std::vector<double> upperPart(const std::vector<double>& d, const std::size_t n) {
    std::vector<double> upper;
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) upper.push_back(d[a * n + b]);
    return upper;
}

// Compares bits instead of values because the mean of an empty class is NaN, which is unequal to
// itself under ==. It also tells -0 from 0 and lets no rounding difference pass.
bool sameBits(const double x, const double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Threads that run the items one after another, the last first.
ParallelWork backwards(const unsigned threads) {
    // The thread count is only stated: all items run on the calling thread. Taking the last first
    // exposes a result that depends on the shares being finished in order.
    return {threads, [](const std::size_t count, const std::function<void(std::size_t)>& item) {
                for (std::size_t k = count; k-- > 0;) item(k);
            }};
}

TEST(PartnerLists, SortedSideBySideAsPairByPair) {
    Draw draw{7};
    // The limits -1 and 10 take every distance into one class. In the falling set a distance of
    // 1.5 lies both in 0 to 2 and in 1 to 3, while the class from 2 to 1 can hold nothing.
    const ClassLimits limitSets[] = {
        ownClassLimits({0.5, 1, 2, 3}), ownClassLimits({-1, 10}), classicClassLimits({0.5f, 1.5f, 2.5f, 3.5f}),
        classicClassLimits({0.0f, 2.0f, 1.0f, 3.0f}),  // falling: pairs in two classes
    };
    for (const std::size_t n : {0, 1, 2, 3, 17, 64}) {
        for (const bool ties : {true, false}) {
            // The generator runs on from matrix to matrix, so adding or reordering sizes changes
            // all the later matrices.
            const std::vector<double> matrix = randomMatrix(n, ties, draw);
            const std::vector<double> upper = upperPart(matrix, n);
            for (const ClassLimits& limits : limitSets) {
                // The reference is the plain route: pairs sorted one at a time, then lists built
                // from the pairs kept in each class.
                const ClassSorting expected = sortIntoClasses(matrix, n, limits);
                const std::vector<PartnerLists> expectedLists = partnerListsOf(n, expected.classes);
                for (const unsigned threads : {1u, 3u, 8u}) {
                    for (const bool square : {true, false}) {
                        SCOPED_TRACE("N " + std::to_string(n) + (ties ? " with ties" : "") + ", " +
                                     std::string(ruleSetName(limits.rules)) + ", " + std::to_string(threads) +
                                     " threads" + (square ? "" : ", upper part"));
                        const PairDistances distances = square ? squareDistances(matrix, n) : upperDistances(upper, n);
                        const ClassPartners got = sortIntoPartnerLists(distances, limits, backwards(threads));
                        EXPECT_EQ(got.sorting.pairs, expected.pairs);
                        EXPECT_EQ(got.sorting.inNoClass, expected.inNoClass);
                        EXPECT_EQ(got.sorting.below, expected.below);
                        EXPECT_EQ(got.sorting.above, expected.above);
                        // The sizes are asserted, not just expected, since the loop below indexes
                        // both results by the reference's class count.
                        ASSERT_EQ(got.sorting.classes.size(), expected.classes.size());
                        ASSERT_EQ(got.lists.size(), expected.classes.size());
                        for (std::size_t k = 0; k < expected.classes.size(); ++k) {
                            const DistanceClass& e = expected.classes[k];
                            const DistanceClass& c = got.sorting.classes[k];
                            // The direct route keeps the pairs in the partner lists alone; the
                            // pair list of the reference has no counterpart here.
                            EXPECT_TRUE(c.pairList.empty());
                            EXPECT_EQ(c.pairs, e.pairs);
                            EXPECT_EQ(c.speciesWithPartner, e.speciesWithPartner);
                            EXPECT_TRUE(sameBits(c.lower, e.lower) && sameBits(c.upper, e.upper));
                            // Bit equality asks that the distances be summed with the same
                            // rounding however the rows are shared out.
                            EXPECT_TRUE(sameBits(c.meanDistance, e.meanDistance)) << c.meanDistance;
                            EXPECT_TRUE(sameBits(c.s0, e.s0) && sameBits(c.s1, e.s1) && sameBits(c.s2, e.s2));
                            // Whole vectors are compared, so the order of the partners counts as
                            // well as which they are.
                            EXPECT_EQ(got.lists[k].start, expectedLists[k].start);
                            EXPECT_EQ(got.lists[k].partner, expectedLists[k].partner);
                            EXPECT_EQ(got.lists[k].largestDegree, expectedLists[k].largestDegree);
                            EXPECT_EQ(got.lists[k].species, n);
                        }
                    }
                }
            }
        }
    }
}

TEST(PartnerLists, TheUpperPartHoldsEachRowsPairsSideBySide) {
    // 4 species: (0,1) (0,2) (0,3) (1,2) (1,3) (2,3).
    const std::vector<double> upper = {1, 2, 3, 4, 5, 6};
    // Row a starts at partner a + 1, so index 0 of row 1 is the pair (1,2), the fourth value, and
    // index 2 of row 0 is (0,3).
    const PairDistances d = upperDistances(upper, 4);
    EXPECT_EQ(d.pairs(), 6u);
    EXPECT_EQ(d.row(0)[2], 3);
    EXPECT_EQ(d.row(1)[0], 4);
    EXPECT_EQ(d.row(2)[0], 6);
}

}  // namespace

namespace {

// Rows that the sorting says it is done with are spoilt (NaN) at once: the
// classes must come out as from a matrix left whole, and the rows must be
// let go in order, every one of them by the end.
TEST(PartnerLists, RowsLetGoAreNotReadAgain) {
    Draw draw{11};
    const ClassLimits limitSets[] = {ownClassLimits({0.5, 1, 2, 3}), classicClassLimits({0.0f, 2.0f, 1.0f, 3.0f})};
    for (const std::size_t n : {2, 17, 300, 1200}) {  // 1,200 species: five shares of rows
        const std::vector<double> upper = upperPart(randomMatrix(n, false, draw), n);
        for (const ClassLimits& limits : limitSets) {
            // Sorted pair by pair from the untouched distances: a second reference, independent of
            // the shared-out sorting that both runs below use.
            const ClassSorting expected = sortIntoClasses(upperDistances(upper, n), limits);
            for (const unsigned threads : {1u, 3u}) {
                SCOPED_TRACE("N " + std::to_string(n) + ", " + std::string(ruleSetName(limits.rules)) + ", " +
                             std::to_string(threads) + " threads");
                const ClassPartners whole = sortIntoPartnerLists(upperDistances(upper, n), limits, backwards(threads));
                // A fresh copy for each run, because the callback destroys it. The vector itself
                // is not const, which is what permits writing through the const_cast below.
                std::vector<double> spoilt = upper;
                const PairDistances distances = upperDistances(spoilt, n);
                // The row numbers reported so far. It needs no lock because backwards starts no
                // threads.
                std::vector<std::size_t> told;
                const ClassPartners got =
                    sortIntoPartnerLists(distances, limits, backwards(threads), [&](std::size_t row) {
                        // A reported row is the first one still in use: the rows from the previous
                        // report up to, but not including, this one are spoilt now. The number is
                        // stored only after the fill, so that back() still gives the previous
                        // report.
                        const std::size_t from = told.empty() ? 0 : told.back();
                        std::fill(const_cast<double*>(distances.row(from)), const_cast<double*>(distances.row(row)),
                                  NAN);
                        told.push_back(row);
                    });
                ASSERT_FALSE(told.empty());
                EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
                // n - 1 is enough, as the last species has no partner right of the diagonal and
                // its row is empty.
                EXPECT_GE(told.back(), n - 1);
                ASSERT_EQ(got.lists.size(), whole.lists.size());
                // A spoilt distance read again would show up here as a missing pair or a NaN in a
                // mean.
                for (std::size_t k = 0; k < whole.lists.size(); ++k) {
                    EXPECT_EQ(got.lists[k].partner, whole.lists[k].partner);
                    EXPECT_EQ(got.lists[k].start, whole.lists[k].start);
                    EXPECT_EQ(got.sorting.classes[k].pairs, whole.sorting.classes[k].pairs);
                    EXPECT_TRUE(sameBits(got.sorting.classes[k].meanDistance, whole.sorting.classes[k].meanDistance));
                    EXPECT_TRUE(sameBits(got.sorting.classes[k].s2, whole.sorting.classes[k].s2));
                    EXPECT_EQ(got.sorting.classes[k].pairs, expected.classes[k].pairs);
                    EXPECT_TRUE(sameBits(got.sorting.classes[k].meanDistance, expected.classes[k].meanDistance));
                    EXPECT_TRUE(sameBits(got.sorting.classes[k].s2, expected.classes[k].s2));
                }
            }
        }
    }
}

}  // namespace
