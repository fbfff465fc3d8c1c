#include "companion/study/PermutationP.h"

#include <algorithm>
#include <cmath>

#include "companion/study/Deviations.h"
#include "companion/study/MoranFormulas.h"
#include "companion/study/PermutationPieces.h"
#include "companion/study/PermutedCrossProducts.h"
#include "companion/study/RandomStream.h"

namespace vardelm {

PermutationTally startPermutationTally(std::span<const PermutedClass> classes, const std::size_t species,
                                       const double sumSquares, const std::uint64_t permutations,
                                       const Alternative alternative) {
    PermutationTally tally;
    tally.alternative = alternative;
    tally.results.resize(classes.size());
    tally.factor.assign(classes.size(), 0.0);
    tally.tolerance.assign(classes.size(), 0.0);
    tally.threshold.assign(classes.size(), 0.0);
    if (species < 2 || !(sumSquares > 0)) return tally;
    const auto n = static_cast<double>(species);
    tally.expected = moranExpectation(species);
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const auto pairs = static_cast<double>(classes[c].pairs);
        // A class without pairs stays untested, which also avoids dividing by zero below.
        if (pairs == 0) continue;
        tally.results[c].tested = true;
        tally.results[c].permutations = permutations;
        // Turns a sum of cross products over the pairs, each counted once, into I.
        tally.factor[c] = n / (pairs * sumSquares);
        // 2 * pairs / n is the mean number of partners, so the allowance is 1e-9 times the largest
        // degree over the mean. With 10 species, 15 pairs and a largest degree of 6 the mean is 3
        // and the tolerance 2e-9.
        tally.tolerance[c] = 1e-9 * n * static_cast<double>(classes[c].largestDegree) / (2 * pairs);
    }
    return tally;
}

// Needs the factor, expected value and tolerance from startPermutationTally. The threshold lies
// below the observed extremeness by the tolerance, so that a permutation equal to it but for
// rounding still counts.
void setObservedSum(PermutationTally& tally, const std::size_t c, const double sum) {
    PermutationResult& r = tally.results[c];
    r.observedI = tally.factor[c] * sum;
    tally.threshold[c] = extremeness(r.observedI, tally.expected, tally.alternative) - tally.tolerance[c];
}

std::vector<PermutationResult> finishPermutationTally(PermutationTally&& tally) {
    // The observed arrangement counts as one of the permutations, so p is never 0: 49 as extreme
    // out of 999 give 50 / 1000 = 0.05. Untested classes keep the p they began with.
    for (PermutationResult& r : tally.results)
        if (r.tested) r.p = static_cast<double>(r.asExtreme + 1) / static_cast<double>(r.permutations + 1);
    return std::move(tally.results);
}

namespace {

// The tally of every class of `classes` on the centred values of `deviations`,
// the observed sums set; the observed values go through the same sums as the
// permutations, so a permutation that only swaps equal values gives the
// observed I exactly.
PermutationTally observedTally(const std::vector<PartnerLists>& classes, const Deviations& deviations,
                               const std::uint64_t permutations, const Alternative alternative,
                               std::vector<PermutationRow>& permuted) {
    const std::size_t n = deviations.z.size();
    std::vector<PermutedClass> sizes;
    for (const PartnerLists& lists : classes) sizes.push_back({lists.pairs(), lists.largestDegree});
    PermutationTally tally = startPermutationTally(sizes, n, deviations.sumSquares, permutations, alternative);
    // `permuted` is left unsized here, so callers must make the same check and return before they
    // use its rows.
    if (!(deviations.sumSquares > 0)) return tally;
    double sums[kPermutationLanes];
    permuted.resize(n);
    // The observed values fill every lane, so all lanes give the same sum and the first is enough.
    for (std::size_t a = 0; a < n; ++a) std::fill_n(permuted[a].lane, kPermutationLanes, deviations.z[a]);
    for (std::size_t c = 0; c < classes.size(); ++c) {
        if (!tally.results[c].tested) continue;
        permutedCrossProductSums(classes[c], permuted.data(), sums);
        setObservedSum(tally, c, sums[0]);
    }
    return tally;
}

// Counts into asExtreme the permutations of lanes 0 .. lanes - 1 of `permuted`.
void countLanes(const PermutationTally& tally, const std::vector<PartnerLists>& classes, const PermutationRow* permuted,
                const std::size_t lanes, std::uint64_t* asExtreme) {
    double sums[kPermutationLanes];
    for (std::size_t c = 0; c < classes.size(); ++c) {
        if (!tally.results[c].tested) continue;
        permutedCrossProductSums(classes[c], permuted, sums);
        // All lanes are summed, but those from `lanes` on may still hold an earlier group and must
        // not be counted.
        for (std::size_t j = 0; j < lanes; ++j) asExtreme[c] += asExtremeAsObserved(tally, c, sums[j]);
    }
}

// The tests of every class with `permutations` permutations, lane j of
// `permuted` filled with the next one by fillLane(centred values, permuted, j).
template <class FillLane>
std::vector<PermutationResult> testPermutations(const std::vector<PartnerLists>& classes,
                                                std::span<const double> values, const std::uint64_t permutations,
                                                const Alternative alternative, FillLane&& fillLane) {
    const std::size_t n = values.size();
    // The results are left as constructed, one for each class, so the caller still finds them by
    // class number.
    if (n < 2) return std::vector<PermutationResult>(classes.size());
    const Deviations deviations = deviationsOf(values.data(), n);
    std::vector<PermutationRow> permuted;
    PermutationTally tally = observedTally(classes, deviations, permutations, alternative, permuted);
    if (!(deviations.sumSquares > 0)) return finishPermutationTally(std::move(tally));
    std::vector<std::uint64_t> asExtreme(classes.size(), 0);
    for (std::uint64_t done = 0; done < permutations;) {
        // The last group may be smaller: were there 8 lanes, 20 permutations would go as 8, 8 and
        // 4.
        const std::size_t lanes =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPermutationLanes, permutations - done));
        for (std::size_t j = 0; j < lanes; ++j) fillLane(deviations.z, permuted.data(), j);
        countLanes(tally, classes, permuted.data(), lanes, asExtreme.data());
        done += lanes;
    }
    for (std::size_t c = 0; c < classes.size(); ++c) tally.results[c].asExtreme += asExtreme[c];
    return finishPermutationTally(std::move(tally));
}

// The permuted values and scratch of the pieces a thread runs.
thread_local std::vector<PermutationRow> pieceRows;
thread_local std::vector<double> pieceScratch;

// One piece of a test shared out over threads: `count` permutations of
// `centred` drawn from `stream`, counted into asExtreme; the steps of the
// stream taken.
std::uint64_t countPieceLanes(const PermutationTally& tally, const std::vector<PartnerLists>& classes,
                              const std::span<const double> centred, const PermutationCheckpoint& checkpoint,
                              RandomStream& stream, const std::uint64_t count, std::uint64_t* asExtreme) {
    const std::size_t n = centred.size();
    // The buffers outlive the piece, so a thread seldom allocates anew; they are sized each time
    // because the next test may have another number of values.
    pieceRows.resize(n);
    pieceScratch.resize(n);
    std::uint64_t steps = 0;
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t lanes = static_cast<std::size_t>(std::min<std::uint64_t>(kPermutationLanes, count - done));
        for (std::size_t j = 0; j < lanes; ++j) {
            // Called before every draw, and from several threads at once when the pieces run side
            // by side, so the checkpoint must bear that.
            if (checkpoint) checkpoint();
            // Value `a` goes to lane j of row `a`: the stride of kPermutationLanes steps from one
            // row to the next, which requires a row to hold its lanes and nothing else.
            steps += drawPermutedValues(stream, centred, pieceScratch, &pieceRows[0].lane[j], kPermutationLanes);
        }
        countLanes(tally, classes, pieceRows.data(), lanes, asExtreme);
        done += lanes;
    }
    return steps;
}

}  // namespace

std::vector<PermutationResult> permutationPValues(const std::vector<PartnerLists>& classes,
                                                  std::span<const double> values, const std::uint64_t permutations,
                                                  const PermutationSource& source, const Alternative alternative) {
    std::vector<std::uint32_t> order(values.size());
    return testPermutations(classes, values, permutations, alternative,
                            [&](const std::span<const double> centred, PermutationRow* permuted, const std::size_t j) {
                                // Asked once for each permutation, in sequence on the calling
                                // thread. Every entry it leaves in `order` must be below the
                                // number of values; 2, 0, 1 gives species 0 the value of species
                                // 2.
                                source(order);
                                for (std::size_t a = 0; a < order.size(); ++a) permuted[a].lane[j] = centred[order[a]];
                            });
}

std::vector<PermutationResult> randomPermutationPValues(const std::vector<PartnerLists>& classes,
                                                        std::span<const double> values,
                                                        const std::uint64_t permutations, const std::uint64_t seed,
                                                        const std::uint64_t simulation, const Alternative alternative,
                                                        const PermutationCheckpoint& checkpoint,
                                                        const ParallelWork& work) {
    RandomStream stream = randomStreamFor(seed, simulation);
    const std::size_t n = values.size();
    // Fewer than two values also go this way, where testPermutations returns before any draw;
    // below, n - 1 would wrap around for n = 0.
    if (!work.parallel() || n < 2) {
        std::vector<double> scratch(n);
        // The permuted values written straight into their lane as the permutation is drawn.
        return testPermutations(
            classes, values, permutations, alternative,
            [&](const std::span<const double> centred, PermutationRow* permuted, const std::size_t j) {
                if (checkpoint) checkpoint();
                drawPermutedValues(stream, centred, scratch, &permuted[0].lane[j], kPermutationLanes);
            });
    }
    const Deviations deviations = deviationsOf(values.data(), n);
    std::vector<PermutationRow> observed;
    // Complete before the pieces start, since they all read this tally; none writes to it, and
    // their counts are added once they are done.
    PermutationTally tally = observedTally(classes, deviations, permutations, alternative, observed);
    if (!(deviations.sumSquares > 0)) return finishPermutationTally(std::move(tally));
    const std::vector<std::uint64_t> asExtreme = countPermutationsInPieces(
        classes.size(), stream, permutations, n - 1, kPermutationLanes, work,
        [&](RandomStream& own, const std::uint64_t count, std::uint64_t* counts) {
            // Draws from `own`, the stream handed to the piece, not from the outer `stream`, and
            // returns the steps taken.
            return countPieceLanes(tally, classes, deviations.z, checkpoint, own, count, counts);
        });
    for (std::size_t c = 0; c < classes.size(); ++c) tally.results[c].asExtreme += asExtreme[c];
    return finishPermutationTally(std::move(tally));
}

}  // namespace vardelm
