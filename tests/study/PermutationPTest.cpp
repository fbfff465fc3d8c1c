// Permutation tests of Moran's I: every one of the 120 permutations of five
// species against counts worked by hand, ties within rounding counted as
// extreme, results fixed by the seed and the simulation number, and the
// rejection share of a null study within binomial bounds of alpha; the same
// counts with the permutations shared out over threads, pieces that start
// at the wrong place of the stream drawn again, and an interrupt seen on
// any thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "SharedWork.h"
#include "companion/study/PermutationP.h"
#include "companion/study/PermutationPieces.h"
#include "companion/study/RandomStream.h"
#include "companion/tree/PatristicDistances.h"
#include "companion/tree/TreeFile.h"

using namespace vardelm;

namespace {

std::vector<SpeciesPair> allPairsOfFive() {
    std::vector<SpeciesPair> pairs;
    for (std::uint32_t a = 0; a < 5; ++a)
        for (std::uint32_t b = a + 1; b < 5; ++b) pairs.push_back({a, b});
    return pairs;
}

PermutationSource everyPermutation() {
    auto next = std::make_shared<std::vector<std::uint32_t>>(std::vector<std::uint32_t>{0, 1, 2, 3, 4});
    auto first = std::make_shared<bool>(true);
    return [next, first](std::span<std::uint32_t> order) {
        if (!*first) std::next_permutation(next->begin(), next->end());
        *first = false;
        std::copy(next->begin(), next->end(), order.begin());
    };
}

TEST(PermutationP, AllPermutationsOfFiveSpeciesByHand) {
    // Values -2, -1, 0, 1, 2 (mean 0, sum of squares 10), N = 5, E = -1/4.
    // Class 0 is the pair (0,1): I = 5 G / (1 * 10) = G / 2, observed G = 2, I = 1,
    //   |I - E| = 1.25; as extreme: G >= 2 or G <= -3, i.e. the value pairs
    //   {-2,-1}, {1,2} (G = 2) and {-2,2} (G = -4): 3 of 10 unordered pairs, 12
    //   permutations each, 36.
    // Class 1 is the pairs (2,3) and (1,4): I = G / 4, observed 0*1 + (-1)*2 = -2,
    //   I = -0.5, |I - E| = 0.25; as extreme: G >= 0 or G <= -2. With the value left
    //   out and the three ways to pair the other four (8 permutations each):
    //   without -2: G = 2, -1, -2 (2 as extreme); without -1: 2, -2, -4 (3);
    //   without 0: 4, -4, -5 (3); without 1: 2, -2, -4 (3); without 2: 2, -1, -2 (2):
    //   13 pairings, 104 permutations.
    // Class 2 has no pair; the rest of the pairs are in no class.
    const std::vector<SpeciesPair> one = {{0, 1}}, two = {{1, 4}, {2, 3}}, none;
    const std::vector<PartnerLists> classes = {partnerListsOf(5, one), partnerListsOf(5, two), partnerListsOf(5, none)};
    const std::vector<double> values = {-2, -1, 0, 1, 2};
    const auto results = permutationPValues(classes, values, 120, everyPermutation(), Alternative::twoSided);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_DOUBLE_EQ(results[0].observedI, 1.0);
    EXPECT_EQ(results[0].asExtreme, 36u);
    EXPECT_DOUBLE_EQ(results[0].p, 37.0 / 121.0);
    EXPECT_DOUBLE_EQ(results[1].observedI, -0.5);
    EXPECT_EQ(results[1].asExtreme, 104u);
    EXPECT_DOUBLE_EQ(results[1].p, 105.0 / 121.0);
    EXPECT_FALSE(results[2].tested);
}

TEST(PermutationP, OneSidedCountsOfFiveSpeciesByHand) {
    // The classes and values above. G of class 0 is the product of two of the
    // values; of the 10 unordered pairs, 2 give G >= 2 (I >= 1) and all 10
    // G <= 2. In class 1, of the 15 pairings listed above 11 give G >= -2
    // (I >= -0.5) and 8 give G <= -2, the 4 at -2 counted on both sides.
    const std::vector<SpeciesPair> one = {{0, 1}}, two = {{1, 4}, {2, 3}};
    const std::vector<PartnerLists> classes = {partnerListsOf(5, one), partnerListsOf(5, two)};
    const std::vector<double> values = {-2, -1, 0, 1, 2};
    struct Case {
        Alternative alternative;
        std::uint64_t class0, class1;
    };
    for (const Case& c : {Case{Alternative::greater, 24, 88}, Case{Alternative::less, 120, 64}}) {
        SCOPED_TRACE(std::string(alternativeName(c.alternative)));
        const auto results = permutationPValues(classes, values, 120, everyPermutation(), c.alternative);
        EXPECT_EQ(results[0].asExtreme, c.class0);
        EXPECT_EQ(results[1].asExtreme, c.class1);
        EXPECT_DOUBLE_EQ(results[0].p, static_cast<double>(c.class0 + 1) / 121.0);
    }
}

TEST(PermutationP, TiesWithinRoundingCountAsExtreme) {
    // With every pair in one class, G = ((sum z)^2 - sum z^2) / 2 is the same for
    // every permutation and I = E: all 120 tie, whatever the rounding of 1.1 .. 5.5
    // (compared exactly, only 40 of them would reach the observed distance from E).
    const std::vector<PartnerLists> classes = {partnerListsOf(5, allPairsOfFive())};
    const auto results = permutationPValues(classes, std::vector<double>{1.1, 2.2, 3.3, 4.4, 5.5}, 120,
                                            everyPermutation(), Alternative::twoSided);
    EXPECT_NEAR(results[0].observedI, -0.25, 1e-15);
    EXPECT_EQ(results[0].asExtreme, 120u);
    EXPECT_EQ(results[0].p, 1.0);
}

TEST(PermutationP, ValuesWithoutVarianceAreNotTested) {
    const std::vector<PartnerLists> classes = {partnerListsOf(5, allPairsOfFive())};
    EXPECT_FALSE(
        randomPermutationPValues(classes, std::vector<double>{3, 3, 3, 3, 3}, 99, 1, 1, Alternative::twoSided)[0]
            .tested);
}

// Standard normal values by Box-Muller from the project's own stream.
std::vector<double> normalValues(std::uint64_t seed, std::uint64_t simulation, std::size_t n) {
    RandomStream stream = randomStreamFor(seed, simulation);
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double u = (static_cast<double>(nextBits(stream) >> 11) + 0.5) * 0x1p-53;
        const double v = static_cast<double>(nextBits(stream) >> 11) * 0x1p-53;
        values[i] = std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
    }
    return values;
}

// Five classes of equal pair counts by rank of the distances of a 100-species coalescent tree.
std::vector<PartnerLists> coalescentClasses() {
    const DistanceMatrix d =
        patristicDistances(readTreeFile(std::string(VARDELM_SOURCE_DIR) + "/tests/tree/fixtures/coalescent_100.nwk"));
    std::vector<double> distance;
    for (std::size_t a = 0; a < d.species; ++a)
        for (std::size_t b = a + 1; b < d.species; ++b) distance.push_back(d.at(a, b));
    std::vector<std::size_t> rank(distance.size());
    std::iota(rank.begin(), rank.end(), 0);
    std::stable_sort(rank.begin(), rank.end(), [&](std::size_t x, std::size_t y) { return distance[x] < distance[y]; });
    std::vector<int> classOf(distance.size());
    for (std::size_t r = 0; r < rank.size(); ++r) classOf[rank[r]] = static_cast<int>(r * 5 / rank.size());
    std::vector<std::vector<SpeciesPair>> pairs(5);
    std::size_t k = 0;
    for (std::uint32_t a = 0; a < d.species; ++a)
        for (std::uint32_t b = a + 1; b < d.species; ++b)
            pairs[static_cast<std::size_t>(classOf[k++])].push_back({a, b});
    std::vector<PartnerLists> classes;
    for (const auto& p : pairs) classes.push_back(partnerListsOf(d.species, p));
    return classes;
}

TEST(PermutationP, SameSeedAndSimulationSameResult) {
    const std::vector<PartnerLists> classes = coalescentClasses();
    const std::vector<double> values = normalValues(3, 9, 100);
    const auto first = randomPermutationPValues(classes, values, 99, 42, 9, Alternative::twoSided);
    const auto again = randomPermutationPValues(classes, values, 99, 42, 9, Alternative::twoSided);
    const auto otherSimulation = randomPermutationPValues(classes, values, 99, 42, 10, Alternative::twoSided);
    bool anyDifferent = false;
    for (std::size_t c = 0; c < classes.size(); ++c) {
        EXPECT_EQ(first[c].asExtreme, again[c].asExtreme);
        EXPECT_EQ(first[c].observedI, again[c].observedI);
        anyDifferent |= first[c].asExtreme != otherSimulation[c].asExtreme;
    }
    EXPECT_TRUE(anyDifferent);
}

TEST(PermutationP, NullStudyRejectsAtAlpha) {
    // 2,000 simulations of independent normal values: the share with p <= 0.05 in
    // each class lies within the binomial 99 % bounds of 5 %, 76 to 126 of 2,000.
    const std::vector<PartnerLists> classes = coalescentClasses();
    std::vector<int> rejected(classes.size(), 0);
    for (std::uint64_t s = 1; s <= 2000; ++s) {
        const auto results =
            randomPermutationPValues(classes, normalValues(11, s, 100), 199, 5, s, Alternative::twoSided);
        for (std::size_t c = 0; c < classes.size(); ++c) rejected[c] += results[c].p <= 0.05;
    }
    for (std::size_t c = 0; c < classes.size(); ++c) {
        EXPECT_GE(rejected[c], 76) << "class " << c;
        EXPECT_LE(rejected[c], 126) << "class " << c;
    }
}

}  // namespace

namespace {

// A random study drawn from the project's own stream: `species` values (normal,
// or whole numbers 0 .. 3, so that many permutations tie with the observed I,
// or normal at a scale of 2^300) and each pair in one of `classes` classes or,
// with `share` < 1, in none.
enum class Values { normal, fewWholeNumbers, huge };

struct RandomStudy {
    std::vector<PartnerLists> classes;
    std::vector<double> values;
};

RandomStudy randomStudy(const std::uint64_t key, const std::size_t species, const std::size_t classes,
                        const double share, const Values kind) {
    RandomStream stream = randomStreamFor(key, 0);
    RandomStudy study;
    study.values = normalValues(key, 1, species);
    for (double& v : study.values) {
        if (kind == Values::fewWholeNumbers) v = static_cast<double>(nextBelow(stream, 4));
        if (kind == Values::huge) v = std::ldexp(v + 5.0, 300);
    }
    std::vector<std::vector<SpeciesPair>> pairs(classes);
    for (std::uint32_t a = 0; a < species; ++a)
        for (std::uint32_t b = a + 1; b < species; ++b) {
            const double u = static_cast<double>(nextBits(stream) >> 11) * 0x1p-53;
            if (u < share) pairs[nextBelow(stream, classes)].push_back({a, b});
        }
    for (const auto& p : pairs) study.classes.push_back(partnerListsOf(species, p));
    return study;
}

TEST(PermutationP, CountsOfRandomStudiesStayAsComputedBefore) {
    // Counts of permutations at least as extreme, class by class, as the
    // permutation test has always given them for these seeds: a change of the
    // way the sums are formed must leave every count, hence every p, alone.
    struct Case {
        std::uint64_t key;
        std::size_t species, classes;
        double share;
        Values kind;
        Alternative alternative;
        std::uint64_t seed, simulation, permutations;
        std::vector<std::uint64_t> asExtreme;
    };
    // clang-format off
    const Case cases[] = {
        {1, 200, 10, 1.0, Values::normal, Alternative::twoSided, 1, 1, 999, {341, 114, 350, 731, 452, 48, 354, 482, 352, 273}},
        {2, 200, 10, 1.0, Values::normal, Alternative::greater, 1, 7, 999, {134, 181, 5, 860, 880, 916, 544, 932, 614, 140}},
        {3, 57, 4, 0.6, Values::normal, Alternative::less, 9, 3, 37, {1, 7, 31, 37}},
        {4, 120, 6, 1.0, Values::fewWholeNumbers, Alternative::twoSided, 2, 5, 499, {213, 491, 329, 310, 412, 375}},
        {5, 120, 6, 1.0, Values::fewWholeNumbers, Alternative::greater, 2, 6, 64, {33, 32, 60, 16, 17, 17}},
        {6, 33, 3, 0.3, Values::fewWholeNumbers, Alternative::less, 4, 1, 1, {1, 0, 1}},
        {7, 300, 12, 0.8, Values::huge, Alternative::twoSided, 8, 2, 250, {27, 159, 61, 139, 246, 145, 9, 59, 211, 124, 239, 166}},
        {8, 9, 2, 1.0, Values::normal, Alternative::twoSided, 3, 3, 96, {33, 33}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("study " + std::to_string(c.key));
        const RandomStudy study = randomStudy(c.key, c.species, c.classes, c.share, c.kind);
        const auto results =
            randomPermutationPValues(study.classes, study.values, c.permutations, c.seed, c.simulation, c.alternative);
        std::vector<std::uint64_t> counts;
        for (const PermutationResult& r : results) counts.push_back(r.asExtreme);
        EXPECT_EQ(counts, c.asExtreme);
        for (const PermutationResult& r : results)
            EXPECT_EQ(r.p, static_cast<double>(r.asExtreme + 1) / static_cast<double>(c.permutations + 1));
    }
}

}  // namespace

namespace {

using vardelm::testing::inReverse;
using vardelm::testing::onThreads;

TEST(PermutationP, SharedOutOverThreadsTheCountsStayTheSame) {
    struct Case {
        std::uint64_t key;
        std::size_t species, classes;
        double share;
        Values kind;
        Alternative alternative;
        std::uint64_t permutations;
    };
    // clang-format off
    const Case cases[] = {
        {1, 200, 10, 1.0, Values::normal, Alternative::twoSided, 999},
        {4, 120, 6, 1.0, Values::fewWholeNumbers, Alternative::twoSided, 2001},
        {5, 120, 6, 1.0, Values::fewWholeNumbers, Alternative::greater, 64},
        {3, 57, 4, 0.6, Values::normal, Alternative::less, 37},
        {6, 33, 3, 0.3, Values::fewWholeNumbers, Alternative::less, 1},
        {8, 2, 1, 1.0, Values::normal, Alternative::twoSided, 96},
    };
    // clang-format on
    const ParallelWork works[] = {inReverse(2), inReverse(7), onThreads(2), onThreads(5), onThreads(16)};
    for (const Case& c : cases) {
        SCOPED_TRACE("study " + std::to_string(c.key));
        const RandomStudy study = randomStudy(c.key, c.species, c.classes, c.share, c.kind);
        const auto alone =
            randomPermutationPValues(study.classes, study.values, c.permutations, 3, c.key, c.alternative);
        for (const ParallelWork& work : works) {
            SCOPED_TRACE(std::to_string(work.threads) + " threads");
            const auto shared = randomPermutationPValues(study.classes, study.values, c.permutations, 3, c.key,
                                                         c.alternative, {}, work);
            ASSERT_EQ(shared.size(), alone.size());
            for (std::size_t k = 0; k < alone.size(); ++k) {
                EXPECT_EQ(shared[k].tested, alone[k].tested) << k;
                EXPECT_EQ(shared[k].asExtreme, alone[k].asExtreme) << k;
                EXPECT_EQ(shared[k].p, alone[k].p) << k;
                EXPECT_EQ(shared[k].observedI, alone[k].observedI) << k;
            }
        }
    }
}

TEST(PermutationP, PiecesStartedAtTheWrongPlaceAreDrawnAgain) {
    // Pieces that count, of the permutations of 0 .. n - 1 they draw, all of
    // them, a checksum of each (its position-weighted hash, added up) and
    // those that leave species 0 its own value, against the same counts of
    // the permutations drawn one after another. However wrong the steps a
    // permutation is expected to take, the pieces drawn from the wrong place
    // are drawn again, and the counts are the same.
    constexpr std::size_t n = 23;
    constexpr std::uint64_t kPermutations = 500;
    const auto hashOf = [](const auto& order) {
        std::uint64_t h = 0;
        for (std::size_t a = 0; a < order.size(); ++a) h = mix64(h ^ (static_cast<std::uint64_t>(order[a]) + 1));
        return h;
    };
    std::vector<std::uint64_t> expected(3, 0);
    RandomStream stream = randomStreamFor(4, 4);
    std::vector<std::uint32_t> order(n);
    for (std::uint64_t k = 0; k < kPermutations; ++k) {
        drawPermutation(stream, order);
        expected[0] += 1;
        expected[1] += hashOf(order);
        expected[2] += order[0] == 0;
    }
    std::vector<double> identity(n);
    std::iota(identity.begin(), identity.end(), 0.0);
    const PermutationPiece piece = [&](RandomStream& own, const std::uint64_t count, std::uint64_t* counts) {
        std::vector<double> permuted(n), scratch(n);
        std::uint64_t steps = 0;
        for (std::uint64_t k = 0; k < count; ++k) {
            steps += drawPermutedValues(own, identity, scratch, permuted.data(), 1);
            counts[0] += 1;
            counts[1] += hashOf(permuted);
            counts[2] += permuted[0] == 0;
        }
        return steps;
    };
    for (const std::uint64_t expectedSteps : {n - 1, n - 2, n, std::size_t{0}})
        for (const std::uint64_t granule : {1, 32})
            for (const ParallelWork& work : {inReverse(3), onThreads(4)}) {
                SCOPED_TRACE(std::to_string(expectedSteps) + " steps, granule " + std::to_string(granule) + ", " +
                             std::to_string(work.threads) + " threads");
                EXPECT_EQ(countPermutationsInPieces(3, randomStreamFor(4, 4), kPermutations, expectedSteps, granule,
                                                    work, piece),
                          expected);
            }
}

TEST(PermutationP, InterruptSeenOnAnyThreadEndsTheTest) {
    const RandomStudy study = randomStudy(1, 200, 10, 1.0, Values::normal);
    struct Stop {};
    std::atomic<int> calls{0};
    const PermutationCheckpoint checkpoint = [&] {
        if (++calls > 3000) throw Stop{};
    };
    EXPECT_THROW(randomPermutationPValues(study.classes, study.values, 1000000, 1, 1, Alternative::twoSided, checkpoint,
                                          onThreads(4)),
                 Stop);
    EXPECT_LT(calls.load(), 100000);
}

}  // namespace
