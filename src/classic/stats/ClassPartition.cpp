#include "classic/stats/ClassPartition.h"

#include <cstddef>

namespace vardelm {

bool limitsNeverFall(const Real* const limits, const int count) {
    for (int k = 0; k + 1 < count; ++k)
        if (!(limits[k] <= limits[k + 1])) return false;
    return true;
}

namespace {

constexpr std::size_t kSearches = 8;

// limitsAtOrBelow of eight distances at once: the searches take the same
// steps, and the comparisons of a step do not wait on one another.
void searchTogether(const Real* const limits, const int count, const Real* const distance, int* const found) {
    int f0 = 0;
    int f1 = 0;
    int f2 = 0;
    int f3 = 0;
    int f4 = 0;
    int f5 = 0;
    int f6 = 0;
    int f7 = 0;
    const auto step = [limits](int& first, const int half, const Real d) {
        first += half & -static_cast<int>(limits[first + half - 1] <= d);
    };
    for (int length = count; length > 1;) {
        const int half = length / 2;
        step(f0, half, distance[0]);
        step(f1, half, distance[1]);
        step(f2, half, distance[2]);
        step(f3, half, distance[3]);
        step(f4, half, distance[4]);
        step(f5, half, distance[5]);
        step(f6, half, distance[6]);
        step(f7, half, distance[7]);
        length -= half;
    }
    const int first[kSearches] = {f0, f1, f2, f3, f4, f5, f6, f7};
    for (std::size_t m = 0; m < kSearches; ++m) found[m] = first[m] + static_cast<int>(limits[first[m]] <= distance[m]);
}

}  // namespace

void partitionPairs(PairPartition& partition, const Real* const distance, const int species, const Real* const limits,
                    const int count) {
    const int n = species;
    const auto stride = static_cast<std::size_t>(n + 1);
    const auto classes = static_cast<std::size_t>(count);
    partition.cells.resize(classes);
    // Rows 0 and count count the pairs of no class.
    partition.rowCounts.assign((classes + 1) * stride, 0);
    if (count < 1) return;

    // The distances of the pairs in pair-walk order, then how many limits lie
    // at or below each.
    std::vector<Real> pairDistance;
    pairDistance.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2 + kSearches);
    for (int a = 1; a < n; ++a) {
        const Real* const row = distance + static_cast<std::size_t>(a) * stride;
        pairDistance.insert(pairDistance.end(), row + a + 1, row + n + 1);
    }
    const std::size_t pairs = pairDistance.size();
    pairDistance.resize((pairs + kSearches - 1) / kSearches * kSearches, 0.0f);
    std::vector<int> found(pairDistance.size());
    for (std::size_t k = 0; k < pairDistance.size(); k += kSearches)
        searchTogether(limits, count, &pairDistance[k], &found[k]);

    // Class k holds the pairs where k limits lie at or below, for k from 1
    // to count - 1: they are placed class by class, each in pair-walk order.
    std::vector<std::size_t> next(classes + 1, 0);
    for (std::size_t k = 0; k < pairs; ++k) ++next[static_cast<std::size_t>(found[k])];
    std::size_t start = 0;
    for (std::size_t& place : next) {
        const std::size_t size = place;
        place = start;
        start += size;
    }
    std::vector<std::uint16_t> placed(pairs);
    int* const rowCounts = partition.rowCounts.data();
    std::size_t k = 0;
    for (int a = 1; a < n; ++a)
        for (int b = a + 1; b <= n; ++b, ++k) {
            const auto c = static_cast<std::size_t>(found[k]);
            placed[next[c]++] = pairCode(a, b);
            ++rowCounts[c * stride + static_cast<std::size_t>(a)];
            ++rowCounts[c * stride + static_cast<std::size_t>(b)];
        }
    // Now next[c] is where class c ends, and class c + 1 begins.
    for (std::size_t c = 1; c < classes; ++c)
        partition.cells[c].assign(placed.begin() + static_cast<std::ptrdiff_t>(next[c - 1]),
                                  placed.begin() + static_cast<std::ptrdiff_t>(next[c]));
}

}  // namespace vardelm
