/*
 * Creates the run's tables and holds the out-of-line parts of access to them. Each creation
 * converts its upper ends with `toIndex`, then `makeTable` checks the ranges and the size before
 * it takes memory.
 */
#include "core/Tables.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "core/RunError.h"

namespace vardelm {

namespace {

constexpr std::int64_t kMaxTableBytes = 65536;

RealTable makeTable(const int upper1, const int upper2) {
    if (upper1 < 0 || upper2 < 0) fail(9);
    // Counted in 64 bits, since two ends of 32767 need 2^32 bytes. Ends of 127 and 127 give
    // exactly 65536 and pass; 128 and 128 give 66564 and fail.
    const std::int64_t bytes = std::int64_t{upper1 + 1} * (upper2 + 1) * 4;
    if (bytes > kMaxTableBytes) fail(9);
    RealTable table;
    table.upper1 = upper1;
    table.upper2 = upper2;
    try {
        table.cells.resize(static_cast<std::size_t>(bytes / 4));  // +0 as handed over
    } catch (const std::bad_alloc&) {
        fail(7);
    }
    return table;
}

}  // namespace

// The report names this line, whichever access failed.
void failOutsideTable() { fail(9); }

RealTable createTable(const Extended upper1) { return makeTable(toIndex(upper1), 0); }

RealTable createTable(const Extended upper1, const Extended upper2) {
    const int first = toIndex(upper1);  // the simulation count is converted first
    const int second = toIndex(upper2);
    return makeTable(first, second);
}

// The negated tests also refuse a NaN. A last column of 5.7 passes when `upper2` is 5, as whole
// columns stop at 5. The pointer lasts only while `cells` is not resized.
const Real* wholeRow(const RealTable& table, const Real i, const Real lastColumn) {
    if (!(i >= 0 && i <= static_cast<Real>(table.upper1)) || std::floor(i) != i) return nullptr;
    if (!(std::floor(lastColumn) <= static_cast<Real>(table.upper2))) return nullptr;
    return &table.cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(table.upper2 + 1)];
}

// 3.7 gives 3; a NaN or anything below 1 gives 0. The cap also keeps the cast within the range of
// int.
int lastReached(const Real count) {
    if (!(count >= 1.0f)) return 0;
    // Far beyond every table: no loop over a table gets that far.
    return count < 65536.0f ? static_cast<int>(count) : 65536;
}

// The order decides which failure is met first when several tables cannot be made.
AnalysisTables createAnalysisTables(const Real simulations, const Real species, const Real classes) {
    const Extended nsim = simulations;
    const Extended n = species;
    const Extended ndc = classes;
    AnalysisTables t;
    // The sum is formed before rounding to even: 2.5 classes end this table at 4, but the class
    // ranges below at 2.
    t.classLimits = createTable(ndc + 1);
    t.values = createTable(nsim, n);
    t.deviations = createTable(nsim, n);
    t.crossProducts = createTable(n, n);
    t.distances = createTable(n, n);
    t.doubledWeightSquares = createTable(n, n);
    t.weightedCrossProducts = createTable(n, n);
    t.mean = createTable(nsim);
    t.kurtosis = createTable(nsim);
    t.sum = createTable(nsim);
    t.sumFourthPowers = createTable(nsim);
    t.sumSquares = createTable(nsim);
    t.classExponent = createTable(nsim, ndc);
    t.squares = createTable(nsim, n);
    t.fourthPowers = createTable(nsim, n);
    t.classWeights = createTable(n, n);
    t.zScore = createTable(nsim, ndc);
    t.sumSquaredRowSums = createTable(nsim, ndc);
    t.s0 = createTable(nsim, ndc);
    t.s1Sum = createTable(nsim, ndc);
    t.s1 = createTable(nsim, ndc);
    t.s2 = createTable(nsim, ndc);
    t.crossProductSum = createTable(nsim, ndc);
    t.moranI = createTable(nsim, ndc);
    t.variance = createTable(nsim, ndc);
    t.standardDeviation = createTable(nsim, ndc);
    return t;
}

// Not a RunError, so it carries no failure number.
void throwNotAnIndex() { throw std::logic_error("an index that is not a whole number inside its table"); }

}  // namespace vardelm
