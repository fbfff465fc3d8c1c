#include "classic/stats/FastEvaluation.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "classic/stats/ClassPartition.h"
#include "classic/stats/ClassWeights.h"
#include "classic/stats/DeviationsInBlocks.h"
#include "classic/stats/KurtosisInDoubles.h"
#include "classic/stats/Moments.h"
#include "classic/stats/PairCode.h"

namespace vardelm {

// Why the shortcuts below store the very Reals of the straightforward
// evaluation:
//
// 0. Cells. `cell` rounds each index with toIndex and checks it against the
//    table; for a whole index inside the table that is the index itself. The
//    caller checks each index once, and the cells are reached directly.
// 1. Weights. The class exponent is set to -0 for every simulation and class
//    and never changed (the caller checks it), and power(x, +-0) is 1 for
//    every x. So Wc(a, b) is 1 for a pair in the class and +0 otherwise (the
//    clearing writes +0), and the diagonal is +0: every weight is 0 or 1.
// 2. G. For a pair in the class, Pw = P * 1 = P exactly. For any other pair
//    Pw = P * +0, a zero of P's sign, and adding a zero leaves a running sum
//    unchanged unless the sum is -0 (-0 + +0 is +0). G starts at +0 and can
//    never become -0: a sum rounded to nearest is -0 only when both terms
//    are -0, and a sum that cancels exactly is +0. So G is the running sum,
//    in pair-walk order, of P over the pairs of the class alone.
//    P(a, b) is the Real product z[a] z[b] of the deviations of the
//    simulation whose moments were formed last: computeMoments stores the
//    product formed exactly and rounded once, and no product can fail there,
//    since every deviation's fourth power was stored before (so every
//    deviation is below 2^32 in magnitude, and every product below 2^64).
//    So the sums form each product from those deviations, which stay in the
//    nearest cache, and the direct moments do not write P, which nothing
//    else reads.
// 3. Row sums. A row sum adds N weights of 0 or 1, starting at +0: every
//    partial sum is a whole number below N <= 127, held exactly, and adding
//    +0 to +0 gives +0. So a row sum is the count of the class's pairs that
//    hold the species. S0 and R2 then see the same Reals in the same order as
//    in the straightforward loop, and S2 is 4 R2 after the last row.
// 4. H. A zero weight gives power(+0 * 2, 2) = +0, which leaves H (+0 or
//    positive) unchanged; a weight of 1 gives the same Real each time. So H
//    adds that Real once for each of the 2 * count non-zero weights.
// 5. Failures. The moments are the same operations in the same order, or
//    blocks of them that are sure to store the same Reals and not to fail
//    (DeviationsInBlocks.h), and a block that is not sure is redone; the
//    kurtosis likewise (KurtosisInDoubles.h). Of
//    the class sums only the additions of G could fail, and they are the
//    same additions in the same order (the skipped ones add a zero to a
//    finite sum and cannot fail). The statistics are the same expressions
//    in the same order; a value that depends only on N, or on N, S0, S2 and
//    H, is taken from an earlier class only when those are the same Reals,
//    and that earlier evaluation of the same operations did not fail.
// 6. Sums ahead. The sums G of several classes are formed together: of
//    every class left, in one pass (SumSchedule.h, whose padding adds +0
//    only), or of up to four. Each class's additions are those of 2, in the
//    same order, and only the classes alternate. A later class's sum starts
//    from +0, and is its G at its turn when its G is still +0 and the
//    simulation, the forming of the moments and the building of its pairs
//    are those it came from. A sum that is not finite is formed again at its
//    class's turn through `roundToReal`.
// 7. Classes in one walk. When the limits never fall, a distance lies in at
//    most one class, the one whose lower limit is the last at or below it
//    (ClassPartition.h): the classes found for every pair by that one search
//    are those the class test gives.

namespace {

// The sum or product of two Reals formed in extended precision and stored is
// the correctly rounded Real sum or product: a product is exact in the 64-bit
// significand, and for a sum rounding first to 64 bits and then to 24 gives
// the same as rounding once (64 >= 2 * 24 + 2). So these run in Real itself,
// which is far cheaper than the extended unit; an overflow shows as a sum or
// product that is not finite, and the loop is then done again through
// `roundToReal`, which fails where the straightforward code fails.
static_assert(FLT_EVAL_METHOD == 0, "Real arithmetic must round to Real at every operation");

std::uint32_t bits(const Real value) { return std::bit_cast<std::uint32_t>(value); }

std::size_t at(const RealTable& table, const int row, const int column) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(table.upper2 + 1) +
           static_cast<std::size_t>(column);
}

// The deviations, from species 0, of the simulation whose moments were
// formed last, whose products P holds.
const Real* deviationsOf(const FastEvaluation& evaluation, const AnalysisTables& tables) {
    return &tables.deviations.cells[at(tables.deviations, evaluation.productsSimulation, 0)];
}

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
    // 127), held exactly; otherwise the sum is added in Real (see above), and
    // again through `roundToReal` should it overflow.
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

// sum + productOf(z, cells[0]) + productOf(z, cells[1]) + ..., added in that order in
// Real (see above): first the few beyond a multiple of eight, then eight in
// each step of the loop.
Real addInOrder(Real sum, const Real* const z, const std::vector<std::uint16_t>& cells) {
    const std::uint16_t* k = cells.data();
    switch (cells.size() % 8) {
        case 7: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 6: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 5: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 4: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 3: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 2: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 1: sum = sum + productOf(z, *k++); [[fallthrough]];
        default: break;
    }
    for (std::size_t steps = cells.size() / 8; steps != 0; --steps, k += 8) {
        sum = sum + productOf(z, k[0]);
        sum = sum + productOf(z, k[1]);
        sum = sum + productOf(z, k[2]);
        sum = sum + productOf(z, k[3]);
        sum = sum + productOf(z, k[4]);
        sum = sum + productOf(z, k[5]);
        sum = sum + productOf(z, k[6]);
        sum = sum + productOf(z, k[7]);
    }
    return sum;
}

// The sums of four classes' products together: within each class the same
// additions in the same order as addInOrder, from sums[m] and
// cells[m][0] on; the classes' additions alternate, so that none waits for
// the one before. A class may stand in more than one lane.
void addInOrderTogether(Real (&sums)[4], const std::vector<std::uint16_t>* const (&cells)[4], const Real* const z) {
    std::size_t common = cells[0]->size();
    for (const std::vector<std::uint16_t>* lane : cells) common = std::min(common, lane->size());
    const std::uint16_t* const k0 = cells[0]->data();
    const std::uint16_t* const k1 = cells[1]->data();
    const std::uint16_t* const k2 = cells[2]->data();
    const std::uint16_t* const k3 = cells[3]->data();
    Real s0 = sums[0];
    Real s1 = sums[1];
    Real s2 = sums[2];
    Real s3 = sums[3];
    std::size_t j = 0;
    for (; j + 2 <= common; j += 2) {
        s0 = s0 + productOf(z, k0[j]);
        s1 = s1 + productOf(z, k1[j]);
        s2 = s2 + productOf(z, k2[j]);
        s3 = s3 + productOf(z, k3[j]);
        s0 = s0 + productOf(z, k0[j + 1]);
        s1 = s1 + productOf(z, k1[j + 1]);
        s2 = s2 + productOf(z, k2[j + 1]);
        s3 = s3 + productOf(z, k3[j + 1]);
    }
    const Real partial[4] = {s0, s1, s2, s3};
    for (int m = 0; m < 4; ++m) {
        Real sum = partial[m];
        const std::vector<std::uint16_t>& lane = *cells[m];
        for (std::size_t rest = j; rest < lane.size(); ++rest) sum = sum + productOf(z, lane[rest]);
        sums[m] = sum;
    }
}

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

// Whether the sums G of classes c to `lastClass` can be formed in one pass
// (see SumSchedule.h): their pairs are built, the schedule is of those
// pairs (planned anew when not), it adds few products beyond theirs, and
// the deviation of species 0 in the simulation of the products, which
// nothing writes, is a zero.
bool scheduleReady(FastEvaluation& evaluation, const AnalysisTables& tables, const int c, const int lastClass) {
    if (deviationsOf(evaluation, tables)[0] != 0) return false;
    const auto slots = static_cast<std::size_t>(lastClass) + 1;
    // A class left out of the schedule has building 0 there, which no
    // class's pairs have.
    bool current = evaluation.scheduled && evaluation.scheduledBuilds.size() == slots &&
                   evaluation.scheduledBuilds[static_cast<std::size_t>(c)] != 0;
    // Each class of the schedule was found built for the limits the table
    // held when the schedule was last checked; with the same limits (bit for
    // bit), no building since and the matrix kept, each still is.
    const Real* const limits = &tables.classLimits.cells[1];
    const std::size_t limitBytes = slots * sizeof(Real);
    if (current && evaluation.scheduledLimits.size() == slots && evaluation.checkedBuilds == evaluation.pairsBuilt &&
        std::memcmp(evaluation.scheduledLimits.data(), limits, limitBytes) == 0)
        return evaluation.scheduleWorthwhile;
    for (int k = c; k <= lastClass; ++k) {
        const ClassPairs& pairs = pairsOf(evaluation, tables, k, lastClass);
        current = current && evaluation.scheduledBuilds[static_cast<std::size_t>(k)] == pairs.build;
    }
    evaluation.scheduledLimits.assign(limits, limits + slots);
    evaluation.checkedBuilds = evaluation.pairsBuilt;
    if (current) return evaluation.scheduleWorthwhile;
    std::vector<const std::vector<std::uint16_t>*> cells(slots, nullptr);
    evaluation.scheduledBuilds.assign(slots, 0);
    for (int k = c; k <= lastClass; ++k) {
        const ClassPairs& pairs = evaluation.classes[static_cast<std::size_t>(k)];
        cells[static_cast<std::size_t>(k)] = &pairs.cells;
        evaluation.scheduledBuilds[static_cast<std::size_t>(k)] = pairs.build;
    }
    evaluation.schedule = scheduleSums(cells);
    const std::size_t additions = evaluation.schedule.additions;
    // A padded addition costs about two thirds of one in four lanes.
    evaluation.scheduleWorthwhile =
        evaluation.schedule.cells.size() <= additions + additions / 2 + std::size_t{kSumLanes * kSumLanes};
    evaluation.scheduledSums.assign(slots, 0.0f);
    evaluation.scheduled = true;
    return evaluation.scheduleWorthwhile;
}

// G of (i, c) from `g`, in Real; with it, from +0, the sums of the next
// classes up to `lastClass`, three at most, kept for their turn.
Real formSums(FastEvaluation& evaluation, const AnalysisTables& tables, const int i, const int c, const int lastClass,
              const Real g) {
    const Real* const z = deviationsOf(evaluation, tables);
    const ClassPairs& own = evaluation.classes[static_cast<std::size_t>(c)];
    const int more = std::min(3, lastClass - c);
    if (more <= 0) return addInOrder(g, z, own.cells);
    // Lanes beyond the classes there are repeat the last one.
    const std::vector<std::uint16_t>* cells[4] = {&own.cells, nullptr, nullptr, nullptr};
    std::uint64_t builds[4] = {own.build, 0, 0, 0};
    for (int m = 1; m < 4; ++m) {
        const ClassPairs& next = pairsOf(evaluation, tables, c + std::min(m, more), lastClass);
        cells[m] = &next.cells;
        builds[m] = next.build;
    }
    Real sums[4] = {g, 0.0f, 0.0f, 0.0f};
    addInOrderTogether(sums, cells, z);
    for (int m = 1; m <= more; ++m)
        evaluation.ahead[static_cast<std::size_t>(c + m)] =
            SumAhead{true, i, evaluation.productsFormed, builds[m], sums[m]};
    return sums[0];
}

// G of (i, c), whose G is still +0, and with it the sums of every later
// class to `lastClass`, kept for their turn, from the schedule.
Real formScheduledSums(FastEvaluation& evaluation, const AnalysisTables& tables, const int i, const int c,
                       const int lastClass) {
    addScheduled(evaluation.schedule, deviationsOf(evaluation, tables), evaluation.scheduledSums.data());
    for (int k = c + 1; k <= lastClass; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        evaluation.ahead[slot] = SumAhead{true, i, evaluation.productsFormed, evaluation.classes[slot].build,
                                          evaluation.scheduledSums[slot]};
    }
    return evaluation.scheduledSums[static_cast<std::size_t>(c)];
}

}  // namespace

void computeMomentsDirect(AnalysisTables& tables, const int simulation, const int species) {
    const int i = simulation;
    const int n = species;
    Real* const x = &tables.values.cells[at(tables.values, i, 0)];
    Real* const z = &tables.deviations.cells[at(tables.deviations, i, 0)];
    Real* const z4 = &tables.fourthPowers.cells[at(tables.fourthPowers, i, 0)];
    Real* const z2 = &tables.squares.cells[at(tables.squares, i, 0)];
    const Real mean = tables.mean.cells[at(tables.mean, i, 0)];
    Real& q2 = tables.sumSquares.cells[at(tables.sumSquares, i, 0)];
    Real& q4 = tables.sumFourthPowers.cells[at(tables.sumFourthPowers, i, 0)];

    for (int a = 1; a <= n; a += kDeviationBlock) {
        const int count = std::min(kDeviationBlock, n - a + 1);
        if (!addDeviationsSurely(x + a, mean, z + a, z4 + a, z2 + a, q4, q2, count))
            for (int b = a; b < a + count; ++b) addDeviation(x[b], mean, z[b], z4[b], z2[b], q4, q2, storedPowerDirect);
    }

    Real kurtosis = 0;
    if (!kurtosisInDoubles(q4, q2, static_cast<Real>(n), kurtosis)) kurtosis = kurtosisOf(q4, q2, static_cast<Real>(n));
    tables.kurtosis.cells[at(tables.kurtosis, i, 0)] = kurtosis;
    // The cross products are formed where the class sums need them (2).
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

void buildClassFromPairs(FastEvaluation& evaluation, AnalysisTables& tables, const int simulation,
                         const int classNumber, const int lastClass) {
    const int i = simulation;
    const int c = classNumber;
    // Room for every class first: the references below must stay valid.
    const auto slots = static_cast<std::size_t>(std::max(c, lastClass)) + 1;
    if (evaluation.classes.size() < slots) evaluation.classes.resize(slots);
    if (evaluation.ahead.size() < slots) evaluation.ahead.resize(slots);
    const ClassPairs& pairs = pairsOf(evaluation, tables, c, lastClass);

    // Every table of simulations by classes has the same ranges.
    const std::size_t ic = at(tables.crossProductSum, i, c);
    Real& g = tables.crossProductSum.cells[ic];
    // A sum formed ahead started from +0, and is this class's sum when G
    // is still +0 and its products and pairs are those it was formed from.
    Real sum = 0;
    SumAhead& ahead = evaluation.ahead[static_cast<std::size_t>(c)];
    if (ahead.kept && ahead.simulation == i && ahead.products == evaluation.productsFormed &&
        ahead.build == pairs.build && bits(g) == 0)
        sum = ahead.sum;
    else if (bits(g) == 0 && scheduleReady(evaluation, tables, c, lastClass))
        sum = formScheduledSums(evaluation, tables, i, c, lastClass);
    else
        sum = formSums(evaluation, tables, i, c, lastClass, g);
    ahead.kept = false;
    if (!std::isfinite(sum)) {
        const Real* const z = deviationsOf(evaluation, tables);
        sum = g;
        for (const std::uint16_t code : pairs.cells) sum = roundToReal(Extended{sum} + productOf(z, code));
    }
    g = sum;
    tables.s0.cells[ic] = pairs.s0;
    tables.sumSquaredRowSums.cells[ic] = pairs.r2;
    tables.s2.cells[ic] = pairs.s2;
    tables.s1Sum.cells[ic] = pairs.h;
}

void computeStatisticsDirect(FastEvaluation& evaluation, AnalysisTables& tables, const int simulation,
                             const int classNumber, const Real species) {
    const int i = simulation;
    const int c = classNumber;
    // Every table of simulations by classes has the same ranges, and so has
    // every table of simulations.
    const std::size_t ic = at(tables.s0, i, c);
    const auto is = static_cast<std::size_t>(i);
    const Real s0 = tables.s0.cells[ic];
    const Real s2 = tables.s2.cells[ic];
    const Real h = tables.s1Sum.cells[ic];
    const Real g = tables.crossProductSum.cells[ic];
    const Real q2 = tables.sumSquares.cells[is];
    const Real kurtosis = tables.kurtosis.cells[is];

    const auto slot = static_cast<std::size_t>(c);
    if (evaluation.terms.size() <= slot) evaluation.terms.resize(slot + 1);
    ClassTerms& kept = evaluation.terms[slot];
    const bool keptFits = kept.built && bits(kept.species) == bits(species) && bits(kept.s0) == bits(s0) &&
                          bits(kept.s2) == bits(s2) && bits(kept.h) == bits(h);

    // In doubles when that is sure to store the same Reals and fail nowhere
    // (StatisticsInDoubles.h); nothing is written otherwise, and the
    // extended formulas below then store and fail as they do.
    if (keptFits && kept.factors.usable) {
        SimulationFactor& scale = evaluation.scale;
        if (scale.speciesBits != bits(species) || scale.q2Bits != bits(q2)) scale = simulationFactor(species, q2);
        ClassStatistics statistics;
        if (scale.usable && statisticsInDoubles(kept.factors, scale.scale, g, kurtosis, statistics)) {
            tables.moranI.cells[ic] = statistics.moranI;
            tables.s1.cells[ic] = kept.s1;
            tables.variance.cells[ic] = statistics.variance;
            tables.standardDeviation.cells[ic] = statistics.standardDeviation;
            tables.zScore.cells[ic] = statistics.zScore;
            return;
        }
    }

    const Real mi = moranI(g, q2, s0, species);
    tables.moranI.cells[ic] = mi;

    // Formed anew in the order of the straightforward evaluation: E(I), S1
    // (stored), the terms, T6.
    Real& s1 = tables.s1.cells[ic];
    if (keptFits) {
        s1 = kept.s1;
    } else {
        kept.built = false;
        SpeciesTerms& same = evaluation.speciesTerms;
        if (same.speciesBits != bits(species)) same = SpeciesTerms{bits(species)};
        // A value formed before for this N is what forming it again gives,
        // and that did not fail.
        if (!same.expectedKnown) {
            same.expected = expectedMoranI(species);
            same.expectedKnown = true;
        }
        const Real expected = same.expected;
        s1 = s1Of(h);
        if (!same.squareKnown) {
            same.speciesSquared = speciesSquared(species);
            same.squareKnown = true;
        }
        const VarianceTerms terms = varianceTerms(species, same.speciesSquared, s0, s2, s1);
        if (!same.offsetKnown) {
            same.t6 = varianceOffset(species);
            same.offsetKnown = true;
        }
        const Real t6 = same.t6;
        kept = ClassTerms{true,     species, s0,    s2, h,
                          expected, s1,      terms, t6, classFactors(species, s0, terms, t6, expected)};
    }

    const Real v = randomisationVariance(species, kurtosis, kept.terms, kept.t6);
    tables.variance.cells[ic] = v;
    tables.standardDeviation.cells[ic] = standardDeviationOf(v, storedPowerDirect);
    tables.zScore.cells[ic] = zScoreOf(mi, kept.expected, v);
}

}  // namespace vardelm
