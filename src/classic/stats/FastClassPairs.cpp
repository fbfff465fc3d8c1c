// The pairs of each class of the noted distance matrix and the sums of their
// weights (1, 3, 4 and 7 in FastEvaluation.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "classic/stats/ClassPartition.h"
#include "classic/stats/ClassWeights.h"
#include "classic/stats/FastEvaluationParts.h"
#include "classic/stats/PairCode.h"

namespace vardelm {

namespace {

// A whole number for each Real, in the order of the Reals: a < b exactly
// when orderOf(a) < orderOf(b), and -0 and +0, which are equal, alike.
std::uint32_t orderOf(const Real value) {
    if (value == 0) return 0x80000000u;
    const std::uint32_t pattern = bits(value);
    return (pattern & 0x80000000u) != 0 ? ~pattern : pattern | 0x80000000u;
}

Extended rowSquare(FastEvaluation& evaluation, const int count) {
    std::vector<Extended>& squares = evaluation.rowSquares;
    while (squares.size() <= static_cast<std::size_t>(count)) {
        const Real k = static_cast<Real>(squares.size());
        const Extended square = power(k, 2.0f);
        const Extended exact = Extended{k} * k;
        squares.push_back(square);
        evaluation.rowSquaresNearWhole.push_back(std::fabs(square - exact) <= exact * 0x1p-32L);
    }
    return squares[static_cast<std::size_t>(count)];
}

// S0, R2, S2 and H of a class's weights from how many of its pairs hold each
// species (slots 1 to N of `rowCount`), and the class's record.
void finishPairs(FastEvaluation& evaluation, ClassPairs& pairs, const int* const rowCount, const Real lower,
                 const Real upper) {
    const int n = evaluation.species;
    // A row of no pairs adds power(0, 2) to R2 and 0 to S0; when that power
    // is +0, it leaves both (+0 or positive) as they are, and S2, 4 R2, too.
    const Extended zeroSquare = rowSquare(evaluation, 0);
    const bool skipEmptyRows = zeroSquare == 0 && !std::signbit(zeroSquare);
    // power(k, 2) of a count k lies within k k 2^-32 of k k. Adding it to a
    // whole number M, with k k + M at most 2^24, gives a value within
    // (k k + M) 2^-31 of that whole number after the rounding to Extended,
    // far nearer than the Reals beside it, so the stored sum is k k + M. So
    // while the whole sums are at most 2^24, every partial sum of R2, and of
    // S0 (whole numbers added), is the whole number, held exactly, and S2 is
    // 4 R2. The margin is checked for each count (0 within it too).
    bool whole = skipEmptyRows;
    std::int64_t squares = 0;
    std::int64_t counts = 0;
    rowSquare(evaluation, n);  // the margin of every count there can be
    const std::vector<bool>& nearWhole = evaluation.rowSquaresNearWhole;
    for (int a = 1; a <= n; ++a) {
        const int count = rowCount[a];
        whole = whole && nearWhole[static_cast<std::size_t>(count)];
        squares += std::int64_t{count} * count;
        counts += count;
    }
    constexpr std::int64_t kExactWhole = std::int64_t{1} << 24;
    Real r2 = 0.0f;
    Real s2 = 0.0f;
    Real s0 = 0.0f;
    if (whole && squares <= kExactWhole && counts <= kExactWhole) {
        r2 = static_cast<Real>(squares);
        s2 = roundToReal(Extended{r2} * 4.0f);
        s0 = static_cast<Real>(counts);
    } else {
        for (int a = 1; a <= n; ++a) {
            const int count = rowCount[a];
            if (count == 0 && skipEmptyRows) continue;
            addRowSum(static_cast<Real>(count), rowSquare(evaluation, count), r2, s2, s0);
        }
    }

    // H adds `one` once for each weight of 1. When it is a whole number up to
    // 2^10, every partial sum is a whole number up to 2^24 (N is at most
    // 127), held exactly; otherwise the sum is added in Real
    // (FastEvaluationParts.h), and again through `roundToReal` should it
    // overflow.
    const Real one = doubledWeightSquare(1.0f);
    const std::size_t weights = 2 * pairs.cells.size();
    Real h = 0.0f;
    if (one >= 0 && one <= 1024 && std::floor(one) == one) {
        h = static_cast<Real>(static_cast<double>(one) * static_cast<double>(weights));
    } else {
        for (std::size_t k = 0; k < weights; ++k) h = h + one;
        if (!std::isfinite(h)) {
            h = 0.0f;
            for (std::size_t k = 0; k < weights; ++k) h = roundToReal(Extended{h} + one);
        }
    }

    pairs.lower = lower;
    pairs.upper = upper;
    pairs.s0 = s0;
    pairs.r2 = r2;
    pairs.s2 = s2;
    pairs.h = h;
    pairs.build = ++evaluation.pairsBuilt;
    pairs.built = true;
}

// The pairs of the class [lower, upper) and the sums of its weights, for
// limits in any order: once for a class and a matrix, so kept out of line,
// where the check before it is inline.
[[gnu::noinline]] void sortPairs(FastEvaluation& evaluation, ClassPairs& pairs, const Real lower, const Real upper) {
    const int n = evaluation.species;
    const int stride = n + 1;
    const Real* const distance = evaluation.distances.data();
    pairs.built = false;
    pairs.cells.clear();
    // The pairs by distance (those of equal distances, -0 and +0 among them,
    // in pair-walk order), once for the matrix. No distance is a NaN, so the
    // pairs with lower <= d form a tail of them and those with d < upper a
    // head; the class is what both share, put back in pair-walk order, which
    // is the order of the cell offsets.
    std::vector<std::uint16_t>& sorted = evaluation.pairsByDistance;
    if (sorted.empty()) {
        // Sorted as whole numbers that order as the distances do, with the
        // cell offset below to keep equal distances in pair-walk order.
        std::vector<std::uint64_t> keys;
        keys.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2);
        for (int a = 1; a < n; ++a)
            for (int b = a + 1; b <= n; ++b) {
                const int offset = a * stride + b;
                keys.push_back(std::uint64_t{orderOf(distance[offset])} << 16 | static_cast<std::uint64_t>(offset));
            }
        std::sort(keys.begin(), keys.end());
        sorted.reserve(keys.size());
        for (const std::uint64_t key : keys) sorted.push_back(static_cast<std::uint16_t>(key & 0xFFFF));
    }
    const auto below = [distance](const std::uint16_t offset, const Real limit) { return distance[offset] < limit; };
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), lower, below);
    const auto end = std::lower_bound(sorted.begin(), sorted.end(), upper, below);
    for (auto offset = first; offset < end; ++offset)
        pairs.cells.push_back(pairCode(*offset / stride, *offset % stride));
    std::sort(pairs.cells.begin(), pairs.cells.end());
    std::vector<int> rowCount(static_cast<std::size_t>(stride), 0);
    for (const std::uint16_t code : pairs.cells) {
        ++rowCount[static_cast<std::size_t>(firstOf(code))];
        ++rowCount[static_cast<std::size_t>(secondOf(code))];
    }
    finishPairs(evaluation, pairs, rowCount.data(), lower, upper);
}

// The pairs of every class from 1 to `lastClass` not yet built for the
// limits the table holds now, which never fall, from one walk of the pairs.
[[gnu::noinline]] void partitionClasses(FastEvaluation& evaluation, const AnalysisTables& tables, const int lastClass) {
    const Real* const limits = &tables.classLimits.cells[1];
    PairPartition partition;
    partitionPairs(partition, evaluation.distances.data(), evaluation.species, limits, lastClass + 1);
    const auto stride = static_cast<std::size_t>(evaluation.species + 1);
    for (int c = 1; c <= lastClass; ++c) {
        const auto slot = static_cast<std::size_t>(c);
        ClassPairs& pairs = evaluation.classes[slot];
        const Real lower = limits[c - 1];
        const Real upper = limits[c];
        if (pairs.built && bits(pairs.lower) == bits(lower) && bits(pairs.upper) == bits(upper)) continue;
        pairs.built = false;
        pairs.cells.swap(partition.cells[slot]);
        finishPairs(evaluation, pairs, &partition.rowCounts[slot * stride], lower, upper);
    }
}

}  // namespace

// The pairs of class c for the limits the table holds now; the slots of
// every class to `lastClass` are there. When the limits of all those classes
// never fall, every class not yet built for its limits is built with it.
ClassPairs& pairsOf(FastEvaluation& evaluation, const AnalysisTables& tables, const int c, const int lastClass) {
    const auto slot = static_cast<std::size_t>(c);
    ClassPairs& pairs = evaluation.classes[slot];
    const Real lower = tables.classLimits.cells[slot];
    const Real upper = tables.classLimits.cells[slot + 1];
    if (!pairs.built || bits(pairs.lower) != bits(lower) || bits(pairs.upper) != bits(upper)) {
        if (limitsNeverFall(&tables.classLimits.cells[1], lastClass + 1))
            partitionClasses(evaluation, tables, lastClass);
        else
            sortPairs(evaluation, pairs, lower, upper);
    }
    return pairs;
}

void noteDistanceMatrix(FastEvaluation& evaluation, const AnalysisTables& tables, const int species) {
    const TableCells& cells = tables.distances.cells;
    const bool same = evaluation.species == species && evaluation.distances.size() == cells.size() &&
                      std::memcmp(evaluation.distances.data(), cells.data(), cells.size() * sizeof(Real)) == 0;
    if (same) return;
    evaluation.species = species;
    evaluation.distances.assign(cells.begin(), cells.end());
    evaluation.pairsByDistance.clear();
    for (ClassPairs& pairs : evaluation.classes) pairs.built = false;
    evaluation.scheduled = false;
}

}  // namespace vardelm
