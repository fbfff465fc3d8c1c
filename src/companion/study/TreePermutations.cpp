/*
 * Counts, for each tested class of a tree, the permutations of the centred values whose
 * cross-product sum is as extreme as the observed one, and has a PermutationTally turn the counts
 * into results. The tally must hold the observed sums before a permuted sum is judged. Without
 * threads, one loop feeds it both from shared walks. With threads, countTreePiece only reads the
 * tally and adds to counters passed in, which are added to the tally once the pieces are done.
 */
#include "companion/study/TreePermutations.h"

#include <algorithm>

#include "companion/study/Deviations.h"
#include "companion/study/PermutationPieces.h"
#include "companion/study/RandomStream.h"

namespace vardelm {

namespace {

// The permuted deviations of the pieces a thread runs.
thread_local std::vector<Deviations> pieceWalk;
thread_local std::vector<double> pieceScratch;

// One piece of a test shared out over threads: `count` permutations drawn
// from `stream`, summed `width` side by side, counted into asExtreme; the
// steps of the stream taken.
std::uint64_t countTreePiece(const PermutationTally& tally, const TreeClasses& classes,
                             const std::span<const double> centred, const std::size_t width,
                             const PermutationCheckpoint& checkpoint, RandomStream& stream, const std::uint64_t count,
                             std::uint64_t* asExtreme) {
    const std::size_t n = centred.size();
    pieceWalk.resize(width);
    // These buffers outlive the piece, so they are sized on each call: the last piece on this
    // thread may have had another width or n.
    for (Deviations& d : pieceWalk) d.z.resize(n);
    pieceScratch.resize(n);
    std::uint64_t steps = 0;
    for (std::uint64_t done = 0; done < count;) {
        // The last walk may be narrower: a count of 10 at width 4 gives walks of 4, 4 and 2.
        const std::size_t drawn = static_cast<std::size_t>(std::min<std::uint64_t>(width, count - done));
        for (std::size_t j = 0; j < drawn; ++j) {
            if (checkpoint) checkpoint();
            steps += drawPermutedValues(stream, centred, pieceScratch, pieceWalk[j].z.data(), 1);
        }
        const std::vector<std::vector<double>> sums =
            treeCrossProductSums(classes, pieceWalk.data(), drawn, threadTreeSumsWork());
        for (std::size_t c = 0; c < tally.results.size(); ++c) {
            if (!tally.results[c].tested) continue;
            for (std::size_t j = 0; j < drawn; ++j) asExtreme[c] += asExtremeAsObserved(tally, c, sums[j][c]);
        }
        done += drawn;
    }
    return steps;
}

}  // namespace

TreeSumsWork& threadTreeSumsWork() {
    thread_local TreeSumsWork work;
    return work;
}

std::vector<PermutationResult> treePermutationPValues(const TreeClasses& classes, std::span<const double> values,
                                                      const std::uint64_t permutations, const std::uint64_t seed,
                                                      const std::uint64_t simulation, const Alternative alternative,
                                                      const std::size_t lanes, TreeSumsWork& work,
                                                      const PermutationCheckpoint& checkpoint,
                                                      const ParallelWork& parallel) {
    const std::size_t n = values.size();
    const std::size_t classCount = classes.sorting.classes.size();
    // With fewer than two values there is nothing to permute; returning here also keeps n - 1
    // below from wrapping at n = 0.
    if (n < 2) return std::vector<PermutationResult>(classCount);
    const Deviations deviations = deviationsOf(values.data(), n);
    std::vector<PermutedClass> sizes(classCount);
    for (std::size_t c = 0; c < classCount; ++c)
        sizes[c] = {classes.sorting.classes[c].pairs, classes.largestDegree[c]};
    PermutationTally tally = startPermutationTally(sizes, n, deviations.sumSquares, permutations, alternative);
    // The negated test stops a NaN sum of squares as well as the zero of equal values, before
    // anything is drawn.
    if (!(deviations.sumSquares > 0)) return finishPermutationTally(std::move(tally));

    // At least one lane is kept even for `lanes` 0, because the loop below writes walk[0] and
    // could not advance at width 0.
    const std::size_t width = std::clamp<std::size_t>(lanes, 1, kTreeSimulationLanes);
    if (parallel.parallel()) {
        // The observed sums go in before the pieces start, since from then on threads share the
        // tally and must not write to it.
        const std::vector<double> observed = treeCrossProductSums(classes, deviations, work);
        for (std::size_t c = 0; c < classCount; ++c)
            if (tally.results[c].tested) setObservedSum(tally, c, observed[c]);
        const std::vector<std::uint64_t> asExtreme = countPermutationsInPieces(
            classCount, randomStreamFor(seed, simulation), permutations, n - 1, width, parallel,
            [&](RandomStream& own, const std::uint64_t count, std::uint64_t* counts) {
                return countTreePiece(tally, classes, deviations.z, width, checkpoint, own, count, counts);
            });
        for (std::size_t c = 0; c < classCount; ++c) tally.results[c].asExtreme += asExtreme[c];
        return finishPermutationTally(std::move(tally));
    }
    std::vector<Deviations> walk(width);
    for (Deviations& d : walk) d.z.resize(n);
    walk[0].z = deviations.z;
    RandomStream stream = randomStreamFor(seed, simulation);
    std::vector<double> scratch(n);
    // The first walk sums the observed values in lane 0 beside the first permutations.
    std::size_t observed = 1;
    // The test on `observed` forces a first walk even for zero permutations. At width 1 that walk
    // holds the observed values alone and draws nothing; at width 4, 10 permutations are drawn as
    // 3, 4 and 3.
    for (std::uint64_t done = 0; observed == 1 || done < permutations;) {
        const std::size_t drawn =
            static_cast<std::size_t>(std::min<std::uint64_t>(width - observed, permutations - done));
        for (std::size_t j = observed; j < observed + drawn; ++j) {
            if (checkpoint) checkpoint();
            drawPermutedValues(stream, deviations.z, scratch, walk[j].z.data(), 1);
        }
        const std::vector<std::vector<double>> sums =
            treeCrossProductSums(classes, walk.data(), observed + drawn, work);
        for (std::size_t c = 0; c < classCount; ++c) {
            if (!tally.results[c].tested) continue;
            if (observed == 1) setObservedSum(tally, c, sums[0][c]);
            for (std::size_t j = observed; j < observed + drawn; ++j) countPermutedSum(tally, c, sums[j][c]);
        }
        done += drawn;
        // Lane 0 now takes permutations too. Overwriting it loses nothing, as each draw starts
        // from deviations.z and the observed sums are already in the tally.
        observed = 0;
    }
    return finishPermutationTally(std::move(tally));
}

}  // namespace vardelm
