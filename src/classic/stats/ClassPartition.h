// The pairs of a distance matrix sorted into classes in one walk, when the
// class limits never fall: each pair then lies in at most one class, found
// by a binary search over the limits, and every class's pairs come out in
// pair-walk order without any sorting.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Arithmetic.h"
#include "classic/stats/PairCode.h"

namespace vardelm {

// Whether L(k) <= L(k + 1) for the `count` limits from `limits[0]`, by the
// comparison of the class test (so -0 and +0 alike; a NaN fails it). Each
// distance then lies in at most one class [L(c), L(c + 1)).
bool limitsNeverFall(const Real* limits, int count);

// How many of the `count` limits from `limits[0]` (count >= 1), which never
// fall, are at or below `distance` (L(k) <= distance): for a result k from 1 to
// count - 1 the distance lies in class k, L(k) <= distance < L(k + 1), and
// in no class otherwise.
inline int limitsAtOrBelow(const Real* const limits, const int count, const Real distance) {
    // Those at or below form a head of the limits. The search keeps the end
    // of that head within [first, first + length), and steps without a
    // branch: the comparisons of a distance among others follow no pattern.
    int first = 0;
    int length = count;
    while (length > 1) {
        const int half = length / 2;
        first += half & -static_cast<int>(limits[first + half - 1] <= distance);
        length -= half;
    }
    return first + static_cast<int>(limits[first] <= distance);
}

// The pairs of the classes 1 to count - 1 of the limits L(1) to L(count)
// from `limits[0]`, which never fall: the pairs a < b, 1 <= a < b <= n, of
// the n by n distance matrix whose cell (a, b) is distance[a * (n + 1) + b].
struct PairPartition {
    // Slot c: the codes of class c's pairs, in pair-walk order.
    std::vector<std::vector<std::uint16_t>> cells;
    // Row c * (n + 1) + a: how many of class c's pairs hold species a.
    std::vector<int> rowCounts;
};

void partitionPairs(PairPartition& partition, const Real* distance, int species, const Real* limits, int count);

}  // namespace vardelm
