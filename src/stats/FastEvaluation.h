// One simulation of the run (its moments, the distance matrix and the class
// loop) evaluated without the cost of the literal statistics, storing the
// very Reals they store and failing where they fail.
//
// The literal code pays on every table access (each index goes through
// `toIndex` and a range check) and rebuilds every weight matrix in full. Here
// the indices are checked once per simulation or class, and the cells are
// then reached directly. Class C's weights depend only on the distance matrix
// and the limits L(C) and L(C+1), not on the simulation, and each weight is 0
// or 1: so the pairs of each class (in pair-walk order) and the sums S0, R2,
// S2 and H are found once for a matrix and kept, and a simulation only adds
// up its cross products over the pairs of each class (G) and evaluates the
// statistics. The tables Wc, Pw and D, which nothing reads once a class is
// built, are not written. When a shortcut's conditions do not hold (they
// always hold in a run that got this far), the literal code runs instead.
//
// In a simulation, in place of the literal steps:
//   computeMomentsFast                 for computeMoments
//   readDistancesFast, noteDistanceMatrix  for readDistanceFile
//   per class: when canBuildFast, buildClassFast for clearClassWeights and
//   buildClass (otherwise those two); then computeStatisticsFast for
//   computeMoranStatistics.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Tables.h"

namespace vardelm {

// The weights of one class of the noted matrix.
struct ClassPairs {
    bool built = false;
    Real lower = 0;  // L(C) and L(C+1) the pairs were sorted by
    Real upper = 0;
    // Cell offsets, in the N by N tables, of the pairs a < b in the class,
    // in pair-walk order.
    std::vector<std::uint16_t> cells;
    Real s0 = 0;
    Real r2 = 0;
    Real s2 = 0;
    Real h = 0;
};

// The terms of the variance that depend only on N, S0, S2 and H.
struct ClassTerms {
    bool built = false;
    Real species = 0;  // the values they were formed from
    Real s0 = 0;
    Real s2 = 0;
    Real h = 0;
    Real s1 = 0;
    Real t2 = 0;
    Real t4 = 0;
    Real t5 = 0;
};

// A value formed by a pure function of a Real, kept with the Real it came from.
struct KeptValue {
    bool kept = false;
    Real from = 0;
    Real value = 0;
};

struct FastEvaluation {
    bool ready = false;               // the matrix below can be used for N
    Real species = 0;                 // N it was noted for
    std::vector<Real> distances;      // the DistanceMatrix cells as last noted
    std::vector<ClassPairs> classes;  // slot C
    std::vector<ClassTerms> terms;    // slot C
    KeptValue expected;               // E(I) of N
    KeptValue varianceOffset;         // T6 of N

    // power(r, 2) of a row sum r; the power operation always gives the same
    // value for the same operands, so each is formed once.
    std::vector<Extended> rowSquares;
    std::vector<bool> hasRowSquare;
};

// Deviations, their powers and sums, the kurtosis and the cross products of
// simulation I, as computeMoments leaves them.
void computeMomentsFast(AnalysisTables& tables, Real simulation, Real species);

// The distance file read anew into the DistanceMatrix, as readDistanceFile
// reads it.
void readDistancesFast(std::string_view typedName, AnalysisTables& tables, Real species);

// After the distance file was read for a simulation: keeps the classes found
// for the matrix when it is the same as before, and forgets them otherwise.
void noteDistanceMatrix(FastEvaluation& evaluation, const AnalysisTables& tables, Real species);

// Whether class (I, C) can be built from the pairs of the noted matrix:
// the indices are whole and inside the tables, the class exponent is zero
// (so every weight is 1) and the sums of (I, C) are still +0.
bool canBuildFast(const FastEvaluation& evaluation, const AnalysisTables& tables, Real simulation, Real classNumber);

// G, S0, R2, S2 and H of (I, C), as buildClass leaves them.
void buildClassFast(FastEvaluation& evaluation, AnalysisTables& tables, Real simulation, Real classNumber);

// MI, S1, V, SD and Zs of (I, C), as computeMoranStatistics leaves them,
// from whatever the tables hold.
void computeStatisticsFast(FastEvaluation& evaluation, AnalysisTables& tables, Real simulation, Real classNumber,
                           Real species);

}  // namespace vardelm
