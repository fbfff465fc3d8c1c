// The tables of a run: dense arrays of Real with one or two index ranges,
// each starting at 0. Indices are Real values converted by `toIndex` at every
// access; an index outside the table's ranges is failure 9.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Arithmetic.h"
#include "core/TableMemory.h"

namespace vardelm {

using TableCells = std::vector<Real, TableAllocator<Real>>;

struct RealTable {
    int upper1 = -1;  // last index of the first range
    int upper2 = 0;   // last index of the second range (0 for a one-range table)
    TableCells cells;
};

// Table creation: upper ends converted by toIndex (6), a range ending below 0
// or more than 65,536 bytes is 9, no memory is 7.
RealTable createTable(Extended upper1);
RealTable createTable(Extended upper1, Extended upper2);

// The failure of an index outside the table's ranges, raised out of line.
[[noreturn]] void failOutsideTable();

// Where cell (i, j) lies in `cells`: each index through toIndex (6), the row
// first, then both against the ranges (9).
inline std::size_t offsetOf(const RealTable& table, const Extended i, const Extended j) {
    const int row = toIndex(i);
    const int column = toIndex(j);
    if (row < 0 || row > table.upper1 || column < 0 || column > table.upper2) failOutsideTable();
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(table.upper2 + 1) +
           static_cast<std::size_t>(column);
}

inline Real& cell(RealTable& table, const Extended i) { return table.cells[offsetOf(table, i, 0)]; }
inline Real& cell(RealTable& table, const Extended i, const Extended j) { return table.cells[offsetOf(table, i, j)]; }
inline Real cellValue(const RealTable& table, const Extended i) { return table.cells[offsetOf(table, i, 0)]; }
inline Real cellValue(const RealTable& table, const Extended i, const Extended j) {
    return table.cells[offsetOf(table, i, j)];
}

// Row i of a two-range table, when i is a whole index inside it and so is
// every whole column from 1 up to `lastColumn`: cellValue(table, i, c) is
// then row[c] for each of them. Nothing (nullptr) otherwise.
const Real* wholeRow(const RealTable& table, Real i, Real lastColumn);

// The last of 1, 2, 3, ... that is not above `count`, which a loop from 1
// while not above the count reaches (0 when it reaches nothing).
int lastReached(Real count);

// Every table of the run, in the order in which they are created.
struct AnalysisTables {
    RealTable classLimits;            // L(C), 0..NDC+1
    RealTable values;                 // X(I, a), 0..NSIM by 0..N
    RealTable deviations;             // Z(I, a)
    RealTable crossProducts;          // P(a, b), 0..N by 0..N
    RealTable distances;              // W(a, b)
    RealTable doubledWeightSquares;   // D(a, b)
    RealTable weightedCrossProducts;  // Pw(a, b)
    RealTable mean;                   // M(I), 0..NSIM
    RealTable kurtosis;               // B2(I)
    RealTable sum;                    // S(I)
    RealTable sumFourthPowers;        // Q4(I)
    RealTable sumSquares;             // Q2(I)
    RealTable classExponent;          // E(I, C), 0..NSIM by 0..NDC
    RealTable squares;                // Z2(I, a), 0..NSIM by 0..N
    RealTable fourthPowers;           // Z4(I, a)
    RealTable classWeights;           // Wc(a, b), 0..N by 0..N
    RealTable zScore;                 // Zs(I, C), 0..NSIM by 0..NDC
    RealTable sumSquaredRowSums;      // R2(I, C)
    RealTable s0;                     // S0(I, C)
    RealTable s1Sum;                  // H(I, C)
    RealTable s1;                     // S1(I, C)
    RealTable s2;                     // S2(I, C)
    RealTable crossProductSum;        // G(I, C)
    RealTable moranI;                 // MI(I, C)
    RealTable variance;               // V(I, C)
    RealTable standardDeviation;      // SD(I, C)
};

AnalysisTables createAnalysisTables(Real simulations, Real species, Real classes);

// The whole index a Real names, when it is from 0 to `last`; otherwise the
// caller broke what it relies on, and std::logic_error is thrown.
[[noreturn]] void throwNotAnIndex();
inline int checkedIndex(const Real index, const int last) {
    if (!(index >= 0.0f && index <= static_cast<Real>(last)) || index != static_cast<Real>(static_cast<int>(index)))
        throwNotAnIndex();
    return static_cast<int>(index);
}

}  // namespace vardelm
