#include "companion/study/PermutationP.h"

#include <array>
#include <cmath>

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

}  // namespace

std::vector<PermutationResult> permutationPValues(const std::vector<PartnerLists>& classes, std::span<const double> values,
                                               const std::uint64_t permutations, const PermutationSource& source) {
    const std::size_t n = values.size();
    std::vector<PermutationResult> results(classes.size());
    if (n < 2) return results;

    long double total = 0.0L;
    for (const double v : values) total += v;
    const long double mean = total / static_cast<long double>(n);
    std::vector<double> centred(n);
    long double squares = 0.0L;
    for (std::size_t a = 0; a < n; ++a) {
        centred[a] = static_cast<double>(values[a] - mean);
        squares += static_cast<long double>(centred[a]) * centred[a];
    }
    if (!(squares > 0.0L)) return results;

    const double expected = -1.0 / static_cast<double>(n - 1);
    std::vector<double> factor(classes.size());  // I = factor * cross-product sum
    std::vector<double> tolerance(classes.size());
    std::vector<double> observedDistance(classes.size());
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const auto pairs = static_cast<double>(classes[c].pairs());
        if (pairs == 0) continue;
        results[c].tested = true;
        results[c].permutations = permutations;
        factor[c] = static_cast<double>(static_cast<long double>(n) / (static_cast<long double>(pairs) * squares));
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
        observedDistance[c] = std::fabs(results[c].observedI - expected) - tolerance[c];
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
                if (std::fabs(factor[c] * sums[j] - expected) >= observedDistance[c]) ++results[c].asExtreme;
        }
        done += lanes;
    }
    for (PermutationResult& r : results)
        if (r.tested) r.p = static_cast<double>(r.asExtreme + 1) / static_cast<double>(r.permutations + 1);
    return results;
}

std::vector<PermutationResult> randomPermutationPValues(const std::vector<PartnerLists>& classes,
                                                     std::span<const double> values, const std::uint64_t permutations,
                                                     const std::uint64_t seed, const std::uint64_t simulation) {
    RandomStream stream = randomStreamFor(seed, simulation);
    return permutationPValues(classes, values, permutations,
                           [&stream](std::span<std::uint32_t> order) { drawPermutation(stream, order); });
}

}  // namespace vardelm
