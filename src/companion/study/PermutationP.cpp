#include "companion/study/PermutationP.h"

#include <array>
#include <cmath>

#include "companion/study/Deviations.h"
#include "companion/study/MoranFormulas.h"
#include "companion/study/RandomStream.h"

namespace vardelm {

namespace {

// Permutations evaluated side by side: one lane each, so the cross products
// of all lanes are summed in one pass over the pair lists.
constexpr std::size_t kLanes = 32;
using Lanes = std::array<double, kLanes>;

// The cross-product sums over the class pairs for every lane of `permuted`
// (species by lane), the partners of each species summed first.
void crossProductSums(const PartnerLists& pairs, const std::vector<Lanes>& permuted, Lanes& sums) {
    sums.fill(0.0);
    Lanes partnerSum;
    for (std::size_t a = 0; a < pairs.species; ++a) {
        const std::uint32_t first = pairs.start[a];
        const std::uint32_t last = pairs.start[a + 1];
        if (first == last) continue;
        partnerSum = permuted[pairs.partner[first]];
        for (std::uint32_t k = first + 1; k < last; ++k) {
            const Lanes& row = permuted[pairs.partner[k]];
            for (std::size_t j = 0; j < kLanes; ++j) partnerSum[j] += row[j];
        }
        const Lanes& own = permuted[a];
        for (std::size_t j = 0; j < kLanes; ++j) sums[j] += own[j] * partnerSum[j];
    }
}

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

}  // namespace

std::vector<PermutationResult> permutationPValues(const std::vector<PartnerLists>& classes,
                                                  std::span<const double> values, const std::uint64_t permutations,
                                                  const PermutationSource& source, const Alternative alternative) {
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

    std::vector<Lanes> permuted(n);
    std::vector<std::uint32_t> order(n);
    Lanes sums;
    // The observed values go through the same sums as the permutations, so a
    // permutation that only swaps equal values gives the observed I exactly.
    for (std::size_t a = 0; a < n; ++a) permuted[a].fill(centred[a]);
    for (std::size_t c = 0; c < classes.size(); ++c) {
        if (!results[c].tested) continue;
        crossProductSums(classes[c], permuted, sums);
        results[c].observedI = factor[c] * sums[0];
        threshold[c] = extremeness(results[c].observedI, expected, alternative) - tolerance[c];
    }

    for (std::uint64_t done = 0; done < permutations;) {
        const std::size_t lanes = static_cast<std::size_t>(std::min<std::uint64_t>(kLanes, permutations - done));
        for (std::size_t j = 0; j < lanes; ++j) {
            source(order);
            for (std::size_t a = 0; a < n; ++a) permuted[a][j] = centred[order[a]];
        }
        for (std::size_t c = 0; c < classes.size(); ++c) {
            if (!results[c].tested) continue;
            crossProductSums(classes[c], permuted, sums);
            for (std::size_t j = 0; j < lanes; ++j)
                if (extremeness(factor[c] * sums[j], expected, alternative) >= threshold[c]) ++results[c].asExtreme;
        }
        done += lanes;
    }
    for (PermutationResult& r : results)
        if (r.tested) r.p = static_cast<double>(r.asExtreme + 1) / static_cast<double>(r.permutations + 1);
    return results;
}

std::vector<PermutationResult> randomPermutationPValues(const std::vector<PartnerLists>& classes,
                                                        std::span<const double> values,
                                                        const std::uint64_t permutations, const std::uint64_t seed,
                                                        const std::uint64_t simulation, const Alternative alternative,
                                                        const PermutationCheckpoint& checkpoint) {
    RandomStream stream = randomStreamFor(seed, simulation);
    return permutationPValues(
        classes, values, permutations,
        [&stream, &checkpoint](std::span<std::uint32_t> order) {
            if (checkpoint) checkpoint();
            drawPermutation(stream, order);
        },
        alternative);
}

}  // namespace vardelm
