#include "stats/FastEvaluation.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "input/DistanceFile.h"
#include "input/NumberReader.h"
#include "stats/ClassWeights.h"
#include "stats/Moments.h"
#include "stats/MoranStatistics.h"

namespace vardelm {

// Why the shortcuts below store the very Reals of the literal evaluation:
//
// 0. Cells. `cell` rounds each index with toIndex and checks it against the
//    table; for a whole index inside the table that is the index itself. So
//    once an index is known to be whole and inside, the cell is reached
//    directly; otherwise the literal code runs and fails as it does.
// 1. Weights. The class exponent is set to -0 for every simulation and class
//    and never changed, and power(x, +-0) is 1 for every x. So Wc(a, b) is 1
//    for a pair in the class and +0 otherwise (the clearing writes +0), and
//    the diagonal is +0: every weight is 0 or 1. `canBuildFast` checks that
//    the exponent of (I, C) is zero before relying on it.
// 2. G. For a pair in the class, Pw = P * 1 = P exactly. For any other pair
//    Pw = P * +0, a zero of P's sign, and adding a zero leaves a running sum
//    unchanged unless the sum is -0 (-0 + +0 is +0). G starts at +0 and can
//    never become -0: a sum rounded to nearest is -0 only when both terms
//    are -0, and a sum that cancels exactly is +0. So G is the running sum,
//    in pair-walk order, of P over the pairs of the class alone.
// 3. Row sums. A row sum adds N weights of 0 or 1, starting at +0: every
//    partial sum is a whole number below N <= 127, held exactly, and adding
//    +0 to +0 gives +0. So a row sum is the count of the class's pairs that
//    hold the species. S0 and R2 then see the same Reals in the same order as
//    in the literal loop (power(r, 2) formed by the same call), and S2 is
//    4 R2 after the last row.
// 4. H. A zero weight gives power(+0 * 2, 2) = +0, which leaves H (+0 or
//    positive) unchanged; a weight of 1 gives the same Real `four` each time.
//    So H adds `four` once for each of the 2 * count non-zero weights.
// 5. Failures. The moments and the distance reading are the literal
//    operations in the literal order. Of the class sums only the additions
//    of G could fail, and they are the literal additions in the literal
//    order (the skipped ones add a zero to a finite sum and cannot fail).
//    The statistics are the literal expressions in the literal order; a
//    value that depends only on N, or on N, S0, S2 and H, is taken from an
//    earlier class only when those are the same Reals, and that earlier
//    evaluation of the same operations did not fail.

namespace {

// The sum or product of two Reals formed in extended precision and stored is
// the correctly rounded Real sum or product: a product is exact in the 64-bit
// significand, and for a sum rounding first to 64 bits and then to 24 gives
// the same as rounding once (64 >= 2 * 24 + 2). So these run in Real itself,
// which is far cheaper than the extended unit; an overflow shows as a sum or
// product that is not finite, and the loop is then done again through
// `store`, which fails where the literal code fails.
static_assert(FLT_EVAL_METHOD == 0, "Real arithmetic must round to Real at every operation");

std::uint32_t bits(const Real value) { return std::bit_cast<std::uint32_t>(value); }

// The index a Real names when it is a whole number from 0 to 32767, else -1.
int wholeIndex(const Real value) {
    if (!(value >= 0.0f && value < 32768.0f)) return -1;
    const int index = static_cast<int>(value);
    return static_cast<Real>(index) == value ? index : -1;
}

// The cell of whole indices inside the table, or nothing.
template <typename Table>
auto cellOf(Table& table, const Real i, const Real j = 0.0f) -> decltype(&table.cells[0]) {
    const int row = wholeIndex(i);
    const int column = wholeIndex(j);
    if (row < 0 || column < 0 || row > table.upper1 || column > table.upper2) return nullptr;
    return &table.cells[static_cast<std::size_t>(row * (table.upper2 + 1) + column)];
}

// Row `row` of a two-range table, when it holds columns 1 to `columns`.
Real* rowOf(RealTable& table, const int row, const int columns) {
    if (row < 0 || row > table.upper1 || columns > table.upper2) return nullptr;
    return &table.cells[static_cast<std::size_t>(row * (table.upper2 + 1))];
}

bool isSquareOf(const RealTable& table, const int n) { return table.upper1 == n && table.upper2 == n; }

Extended rowSquare(FastEvaluation& evaluation, const int count) {
    const auto r = static_cast<std::size_t>(count);
    if (r >= evaluation.rowSquares.size()) {
        evaluation.rowSquares.resize(r + 1);
        evaluation.hasRowSquare.resize(r + 1);
    }
    if (!evaluation.hasRowSquare[r]) {
        evaluation.rowSquares[r] = power(static_cast<Real>(count), 2.0f);
        evaluation.hasRowSquare[r] = true;
    }
    return evaluation.rowSquares[r];
}

// The pairs of the class [lower, upper) and the sums of its weights.
void sortPairs(FastEvaluation& evaluation, ClassPairs& pairs, const Real lower, const Real upper) {
    const int n = static_cast<int>(evaluation.species);
    const int stride = n + 1;
    const Real* const distance = evaluation.distances.data();
    std::vector<int> rowCount(static_cast<std::size_t>(stride), 0);
    pairs.built = false;
    pairs.cells.clear();
    for (int a = 1; a < n; ++a) {
        for (int b = a + 1; b <= n; ++b) {
            const int offset = a * stride + b;
            const Real d = distance[offset];
            if (lower <= d && d < upper) {
                pairs.cells.push_back(static_cast<std::uint16_t>(offset));
                ++rowCount[static_cast<std::size_t>(a)];
                ++rowCount[static_cast<std::size_t>(b)];
            }
        }
    }

    Real r2 = 0.0f;
    Real s2 = 0.0f;
    Real s0 = 0.0f;
    for (int a = 1; a <= n; ++a) {
        const int count = rowCount[static_cast<std::size_t>(a)];
        const Real rowSum = static_cast<Real>(count);
        r2 = store(rowSquare(evaluation, count) + r2);
        s2 = store(Extended{r2} * 4.0f);
        s0 = store(Extended{s0} + rowSum);
    }

    const Real four = store(power(Extended{1.0f} * 2.0f, 2.0f));
    Real h = 0.0f;
    for (std::size_t k = 0; k < 2 * pairs.cells.size(); ++k) h = store(Extended{h} + four);

    pairs.lower = lower;
    pairs.upper = upper;
    pairs.s0 = s0;
    pairs.r2 = r2;
    pairs.s2 = s2;
    pairs.h = h;
    pairs.built = true;
}

// A value of N alone, formed on first need.
Real valueOfSpecies(KeptValue& kept, const Real species, Real (*form)(Real)) {
    if (!kept.kept || bits(kept.from) != bits(species)) {
        kept.kept = false;
        kept.value = form(species);
        kept.from = species;
        kept.kept = true;
    }
    return kept.value;
}

}  // namespace

void computeMomentsFast(AnalysisTables& tables, const Real simulation, const Real species) {
    const int n = wholeIndex(species);
    const int i = wholeIndex(simulation);
    Real* const x = rowOf(tables.values, i, n);
    Real* const z = rowOf(tables.deviations, i, n);
    Real* const z4 = rowOf(tables.fourthPowers, i, n);
    Real* const z2 = rowOf(tables.squares, i, n);
    Real* const mean = cellOf(tables.mean, simulation);
    Real* const q2 = cellOf(tables.sumSquares, simulation);
    Real* const q4 = cellOf(tables.sumFourthPowers, simulation);
    Real* const kurtosis = cellOf(tables.kurtosis, simulation);
    const RealTable& p = tables.crossProducts;
    // With fewer than two species a run fails before this (the mean or the
    // kurtosis is 0 / 0); the literal code is left to deal with them anyway.
    if (n < 2 || !x || !z || !z4 || !z2 || !mean || !q2 || !q4 || !kurtosis || p.upper1 < n || p.upper2 < n) {
        computeMoments(tables, simulation, species);
        return;
    }

    for (int a = 1; a <= n; ++a) {
        z[a] = store(Extended{x[a]} - *mean);
        z4[a] = store(power(z[a], 4.0f));
        z2[a] = store(power(z[a], 2.0f));
        *q4 = store(Extended{*q4} + z4[a]);
        *q2 = store(Extended{*q2} + z2[a]);
    }

    *kurtosis = store(divide(*q4, power(*q2, 2.0f)) * species);

    const int stride = p.upper2 + 1;
    Real* const product = tables.crossProducts.cells.data();
    bool finite = true;
    for (int a = 1; a < n; ++a)
        for (int b = a + 1; b <= n; ++b) {
            const Real cross = z[a] * z[b];
            finite = finite && std::isfinite(cross);
            product[a * stride + b] = cross;
        }
    if (finite) return;
    for (int a = 1; a < n; ++a)
        for (int b = a + 1; b <= n; ++b) product[a * stride + b] = store(Extended{z[a]} * z[b]);
}

void readDistancesFast(const std::string_view typedName, AnalysisTables& tables, const Real species) {
    const int n = wholeIndex(species);
    RealTable& w = tables.distances;
    if (n < 0 || n > w.upper1 || n > w.upper2) {
        readDistanceFile(typedName, tables, species);
        return;
    }
    NumberReader reader;
    openReader(reader, typedName);
    const int stride = w.upper2 + 1;
    for (int a = 1; a <= n; ++a)
        for (int b = 1; b <= n; ++b) w.cells[static_cast<std::size_t>(a * stride + b)] = readNextValue(reader);
    closeReader(reader);
}

void noteDistanceMatrix(FastEvaluation& evaluation, const AnalysisTables& tables, const Real species) {
    evaluation.ready = false;
    const int n = wholeIndex(species);
    if (n < 2 || !isSquareOf(tables.distances, n) || !isSquareOf(tables.crossProducts, n)) return;
    const std::vector<Real>& cells = tables.distances.cells;
    const bool same = bits(evaluation.species) == bits(species) && evaluation.distances.size() == cells.size() &&
                      std::memcmp(evaluation.distances.data(), cells.data(), cells.size() * sizeof(Real)) == 0;
    if (!same) {
        evaluation.species = species;
        evaluation.distances = cells;
        for (ClassPairs& pairs : evaluation.classes) pairs.built = false;
    }
    evaluation.ready = true;
}

bool canBuildFast(const FastEvaluation& evaluation, const AnalysisTables& tables, const Real simulation,
                  const Real classNumber) {
    const Real i = simulation;
    const Real c = classNumber;
    if (!evaluation.ready || wholeIndex(c) < 1 || wholeIndex(i) < 1) return false;
    if (!cellOf(tables.classLimits, c) || !cellOf(tables.classLimits, c + 1.0f)) return false;
    const RealTable* const sums[] = {&tables.crossProductSum, &tables.s0, &tables.sumSquaredRowSums, &tables.s2,
                                     &tables.s1Sum};
    for (const RealTable* table : sums) {
        const Real* const sum = cellOf(*table, i, c);
        if (!sum || bits(*sum) != 0) return false;  // +0, as created
    }
    const Real* const exponent = cellOf(tables.classExponent, i, c);
    return exponent && *exponent == 0;
}

void buildClassFast(FastEvaluation& evaluation, AnalysisTables& tables, const Real simulation, const Real classNumber) {
    const Real i = simulation;
    const Real c = classNumber;
    const auto slot = static_cast<std::size_t>(wholeIndex(c));
    if (evaluation.classes.size() <= slot) evaluation.classes.resize(slot + 1);
    ClassPairs& pairs = evaluation.classes[slot];
    const Real lower = *cellOf(tables.classLimits, c);
    const Real upper = *cellOf(tables.classLimits, c + 1.0f);
    if (!pairs.built || bits(pairs.lower) != bits(lower) || bits(pairs.upper) != bits(upper))
        sortPairs(evaluation, pairs, lower, upper);

    Real& g = *cellOf(tables.crossProductSum, i, c);
    const Real* const product = tables.crossProducts.cells.data();
    Real sum = g;
    for (const std::uint16_t offset : pairs.cells) sum = sum + product[offset];
    if (!std::isfinite(sum)) {
        sum = g;
        for (const std::uint16_t offset : pairs.cells) sum = store(Extended{sum} + product[offset]);
    }
    g = sum;
    *cellOf(tables.s0, i, c) = pairs.s0;
    *cellOf(tables.sumSquaredRowSums, i, c) = pairs.r2;
    *cellOf(tables.s2, i, c) = pairs.s2;
    *cellOf(tables.s1Sum, i, c) = pairs.h;
}

void computeStatisticsFast(FastEvaluation& evaluation, AnalysisTables& tables, const Real simulation,
                           const Real classNumber, const Real species) {
    const Real i = simulation;
    const Real c = classNumber;
    const Real* const q2 = cellOf(tables.sumSquares, i);
    const Real* const b2 = cellOf(tables.kurtosis, i);
    const Real* const g = cellOf(tables.crossProductSum, i, c);
    const Real* const s0 = cellOf(tables.s0, i, c);
    const Real* const s2 = cellOf(tables.s2, i, c);
    const Real* const h = cellOf(tables.s1Sum, i, c);
    Real* const mi = cellOf(tables.moranI, i, c);
    Real* const s1 = cellOf(tables.s1, i, c);
    Real* const v = cellOf(tables.variance, i, c);
    Real* const sd = cellOf(tables.standardDeviation, i, c);
    Real* const zs = cellOf(tables.zScore, i, c);
    if (!q2 || !b2 || !g || !s0 || !s2 || !h || !mi || !s1 || !v || !sd || !zs) {
        computeMoranStatistics(tables, simulation, classNumber, species);
        return;
    }
    const Extended n = species;

    *mi = store((divide(*g, Extended{*q2} * *s0) * n) * 2.0f);
    const Real ei = valueOfSpecies(evaluation.expected, species, expectedMoranI);

    const auto slot = static_cast<std::size_t>(wholeIndex(c));
    if (evaluation.terms.size() <= slot) evaluation.terms.resize(slot + 1);
    ClassTerms& terms = evaluation.terms[slot];
    if (terms.built && bits(terms.species) == bits(species) && bits(terms.s0) == bits(*s0) &&
        bits(terms.s2) == bits(*s2) && bits(terms.h) == bits(*h)) {
        *s1 = terms.s1;
    } else {
        terms.built = false;
        *s1 = store(divide(*h, 2.0f));
        const Real t1 = store(((power(n, 2.0f) - 3.0f * n) + 3.0f) * *s1);
        const Real t2 = store((t1 - *s2 * n) + power(*s0, 2.0f) * 3.0f);
        const Real t3 = store((power(n, 2.0f) - n) * *s1);
        const Real t4 = store((t3 - (Extended{*s2} * 2.0f) * n) + power(*s0, 2.0f) * 6.0f);
        const Real t5 = store((((n + -1.0f) * (n + -2.0f)) * (n + -3.0f)) * power(*s0, 2.0f));
        terms = ClassTerms{true, species, *s0, *s2, *h, *s1, t2, t4, t5};
    }

    const Real t6 = valueOfSpecies(evaluation.varianceOffset, species, varianceOffset);
    *v = store(divide(n * terms.t2 - Extended{*b2} * terms.t4, terms.t5) + t6);
    *sd = store(power(*v, 0.5f));
    *zs = store(divide(Extended{*mi} - ei, squareRoot(*v)));
}

}  // namespace vardelm
