#include "companion/study/TreePermutations.h"

#include <algorithm>

#include "companion/study/Deviations.h"
#include "companion/study/RandomStream.h"

namespace vardelm {

std::vector<PermutationResult> treePermutationPValues(const TreeClasses& classes, std::span<const double> values,
                                                      const std::uint64_t permutations, const std::uint64_t seed,
                                                      const std::uint64_t simulation, const Alternative alternative,
                                                      const std::size_t lanes, TreeSumsWork& work,
                                                      const PermutationCheckpoint& checkpoint) {
    const std::size_t n = values.size();
    const std::size_t classCount = classes.sorting.classes.size();
    if (n < 2) return std::vector<PermutationResult>(classCount);
    const Deviations deviations = deviationsOf(values.data(), n);
    std::vector<PermutedClass> sizes(classCount);
    for (std::size_t c = 0; c < classCount; ++c)
        sizes[c] = {classes.sorting.classes[c].pairs, classes.largestDegree[c]};
    PermutationTally tally = startPermutationTally(sizes, n, deviations.sumSquares, permutations, alternative);
    if (!(deviations.sumSquares > 0)) return finishPermutationTally(std::move(tally));

    const std::size_t width = std::clamp<std::size_t>(lanes, 1, kTreeSimulationLanes);
    std::vector<Deviations> walk(width);
    for (Deviations& d : walk) d.z.resize(n);
    walk[0].z = deviations.z;
    RandomStream stream = randomStreamFor(seed, simulation);
    std::vector<double> scratch(n);
    // The first walk sums the observed values in lane 0 beside the first permutations.
    std::size_t observed = 1;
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
        observed = 0;
    }
    return finishPermutationTally(std::move(tally));
}

}  // namespace vardelm
