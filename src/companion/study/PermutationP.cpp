#include "companion/study/PermutationP.h"

#include <algorithm>
#include <cmath>

#include "companion/study/Deviations.h"
#include "companion/study/MoranFormulas.h"
#include "companion/study/PermutedCrossProducts.h"
#include "companion/study/RandomStream.h"

namespace vardelm {

namespace {

// How far a permuted I lies on the side the alternative looks at; at least
// as extreme as the observed I when not below the observed value's
// `extremeness` less the tolerance.
double extremeness(const double i, const double expected, const Alternative alternative) {
    switch (alternative) {
        case Alternative::greater: return i;
        case Alternative::less: return -i;
        case Alternative::twoSided: break;
    }
    return std::fabs(i - expected);
}

// The tests of every class with `permutations` permutations, lane j of
// `permuted` filled with the next one by fillLane(centred values, permuted, j).
template <class FillLane>
std::vector<PermutationResult> testPermutations(const std::vector<PartnerLists>& classes,
                                                std::span<const double> values, const std::uint64_t permutations,
                                                const Alternative alternative, FillLane&& fillLane) {
    const std::size_t n = values.size();
    std::vector<PermutationResult> results(classes.size());
    if (n < 2) return results;

    const Deviations deviations = deviationsOf(values.data(), n);
    if (!(deviations.sumSquares > 0)) return results;
    const std::vector<double>& centred = deviations.z;

    const double expected = moranExpectation(n);
    std::vector<double> factor(classes.size());  // I = factor * cross-product sum
    std::vector<double> tolerance(classes.size());
    std::vector<double> threshold(classes.size());
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const auto pairs = static_cast<double>(classes[c].pairs());
        if (pairs == 0) continue;
        results[c].tested = true;
        results[c].permutations = permutations;
        factor[c] = static_cast<double>(n) / (pairs * deviations.sumSquares);
        tolerance[c] = 1e-9 * static_cast<double>(n) * static_cast<double>(classes[c].largestDegree) / (2 * pairs);
    }

    constexpr std::size_t kLanes = kPermutationLanes;
    std::vector<PermutationRow> permuted(n);
    double sums[kLanes];
    // The observed values go through the same sums as the permutations, so a
    // permutation that only swaps equal values gives the observed I exactly.
    for (std::size_t a = 0; a < n; ++a) std::fill_n(permuted[a].lane, kLanes, centred[a]);
    for (std::size_t c = 0; c < classes.size(); ++c) {
        if (!results[c].tested) continue;
        permutedCrossProductSums(classes[c], permuted.data(), sums);
        results[c].observedI = factor[c] * sums[0];
        threshold[c] = extremeness(results[c].observedI, expected, alternative) - tolerance[c];
    }

    for (std::uint64_t done = 0; done < permutations;) {
        const std::size_t lanes = static_cast<std::size_t>(std::min<std::uint64_t>(kLanes, permutations - done));
        for (std::size_t j = 0; j < lanes; ++j) fillLane(centred, permuted.data(), j);
        for (std::size_t c = 0; c < classes.size(); ++c) {
            if (!results[c].tested) continue;
            permutedCrossProductSums(classes[c], permuted.data(), sums);
            for (std::size_t j = 0; j < lanes; ++j)
                if (extremeness(factor[c] * sums[j], expected, alternative) >= threshold[c]) ++results[c].asExtreme;
        }
        done += lanes;
    }
    for (PermutationResult& r : results)
        if (r.tested) r.p = static_cast<double>(r.asExtreme + 1) / static_cast<double>(r.permutations + 1);
    return results;
}

}  // namespace

std::vector<PermutationResult> permutationPValues(const std::vector<PartnerLists>& classes,
                                                  std::span<const double> values, const std::uint64_t permutations,
                                                  const PermutationSource& source, const Alternative alternative) {
    std::vector<std::uint32_t> order(values.size());
    return testPermutations(classes, values, permutations, alternative,
                            [&](const std::vector<double>& centred, PermutationRow* permuted, const std::size_t j) {
                                source(order);
                                for (std::size_t a = 0; a < order.size(); ++a) permuted[a].lane[j] = centred[order[a]];
                            });
}

std::vector<PermutationResult> randomPermutationPValues(const std::vector<PartnerLists>& classes,
                                                        std::span<const double> values,
                                                        const std::uint64_t permutations, const std::uint64_t seed,
                                                        const std::uint64_t simulation, const Alternative alternative,
                                                        const PermutationCheckpoint& checkpoint) {
    RandomStream stream = randomStreamFor(seed, simulation);
    std::vector<double> work(values.size());
    // The permuted values written straight into their lane as the permutation is drawn.
    return testPermutations(classes, values, permutations, alternative,
                            [&](const std::vector<double>& centred, PermutationRow* permuted, const std::size_t j) {
                                if (checkpoint) checkpoint();
                                drawPermutedValues(stream, centred, work, &permuted[0].lane[j], kPermutationLanes);
                            });
}

}  // namespace vardelm
