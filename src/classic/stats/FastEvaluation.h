// The evaluation of a simulation with the cells reached directly and the
// pairs of each class kept, storing the very Reals of the straightforward
// evaluation (computeMoments, buildClass, computeMoranStatistics) and
// failing where it fails.
//
// The straightforward code checks every table access (each index goes
// through `toIndex` and a range check) and rebuilds every weight matrix in
// full. Here the indices are checked once per simulation or class by the
// caller (see Evaluation.h), and the cells are then reached directly. Class
// C's weights depend only on the distance matrix and the limits L(C) and
// L(C+1), not on the simulation, and each weight is 0 or 1: so the pairs of
// each class (in pair-walk order) and the sums S0, R2, S2 and H are found
// once for a matrix and kept, and a simulation only adds up its cross
// products over the pairs of each class (G, four classes at a time) and
// evaluates the statistics.
// The tables P, Wc, Pw and D, which nothing reads once a class is built,
// are not written: the sums form each product from the deviations.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Tables.h"
#include "classic/stats/MoranStatistics.h"
#include "classic/stats/StatisticsInDoubles.h"
#include "classic/stats/SumSchedule.h"

namespace vardelm {

// Why the shortcuts of the fast evaluation store the very Reals of the
// straightforward evaluation (the numbers are cited in its files):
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

// The weights of one class of the noted matrix.
struct ClassPairs {
    bool built = false;
    Real lower = 0;  // L(C) and L(C+1) the pairs were sorted by
    Real upper = 0;
    // The codes (PairCode.h) of the pairs a < b in the class, in pair-walk
    // order.
    std::vector<std::uint16_t> cells;
    Real s0 = 0;
    Real r2 = 0;
    Real s2 = 0;
    Real h = 0;
    std::uint64_t build = 0;  // which building of the noted pairs these are
};

// The sum G of a class's cross products, formed ahead of its turn beside
// the sum of an earlier class, from the products of one forming of the
// moments and the pairs of one building.
struct SumAhead {
    bool kept = false;
    int simulation = 0;
    std::uint64_t products = 0;
    std::uint64_t build = 0;
    Real sum = 0;
};

// The values of a class's statistics that depend only on N, S0, S2 and H:
// E(I), S1, the terms of the variance and T6.
struct ClassTerms {
    bool built = false;
    Real species = 0;  // the values they were formed from
    Real s0 = 0;
    Real s2 = 0;
    Real h = 0;
    Real expected = 0;
    Real s1 = 0;
    VarianceTerms terms;
    Real t6 = 0;
    ClassFactors factors;  // from the values above
};

// E(I), T6 and N squared, which depend on N alone, as formed for the N
// whose bits these are (each known once formed without failing).
struct SpeciesTerms {
    std::uint32_t speciesBits = 0;
    bool expectedKnown = false;
    bool offsetKnown = false;
    bool squareKnown = false;
    Real expected = 0;
    Real t6 = 0;
    Extended speciesSquared = 0;  // power(N, 2)
};

struct FastEvaluation {
    int species = -1;                 // N the matrix below was noted for
    std::vector<Real> distances;      // the DistanceMatrix cells as last noted
    std::vector<ClassPairs> classes;  // slot C
    // The cell offsets of all pairs a < b, by distance; empty until needed.
    std::vector<std::uint16_t> pairsByDistance;
    std::vector<ClassTerms> terms;  // slot C
    SimulationFactor scale;         // of the N and Q2 of the statistics formed last
    SpeciesTerms speciesTerms;      // E(I) and T6 of the N formed last

    std::uint64_t productsFormed = 0;  // the formings of the moments so far
    int productsSimulation = 0;        // the simulation of the last of them
    std::uint64_t pairsBuilt = 0;      // the buildings of a class's pairs so far
    std::vector<SumAhead> ahead;       // slot C

    // The sums G of classes formed in one pass, from the pairs of the
    // buildings `scheduledBuilds` (slot C, 0 for a class left out).
    bool scheduled = false;
    bool scheduleWorthwhile = false;  // few enough padding additions
    std::vector<std::uint64_t> scheduledBuilds;
    // L(1) to L(NDC + 1) and the buildings so far when the schedule's
    // classes were last found built for their limits.
    std::vector<Real> scheduledLimits;
    std::uint64_t checkedBuilds = 0;
    SumSchedule schedule;
    std::vector<Real> scheduledSums;  // slot C

    // power(r, 2) of a row sum r, formed once for each r.
    std::vector<Extended> rowSquares;
    // Whether power(r, 2) lies within r r 2^-32 of r r, for each r.
    std::vector<bool> rowSquaresNearWhole;
};

// Deviations, their powers and sums and the kurtosis of simulation i, as
// computeMoments leaves them (the cross products P are not written). The
// tables hold row i and species 1 to n.
void computeMomentsDirect(AnalysisTables& tables, int simulation, int species);

// After the distance file was read for a simulation: keeps the classes found
// for the matrix when it is the same as before, and forgets them otherwise.
// The N by N tables are those of n >= 2.
void noteDistanceMatrix(FastEvaluation& evaluation, const AnalysisTables& tables, int species);

// G, S0, R2, S2 and H of (i, c), as clearClassWeights and buildClass leave
// them, from the pairs of the noted matrix. The class exponent of (i, c) is
// zero (every weight is 1) and its sums are still +0, as created. The sums
// G of up to three next classes, to `lastClass`, may be formed ahead with
// it, and are taken at their turn when nothing they came from has changed
// (the moments are formed anew for each simulation, by computeMomentsDirect
// after `productsFormed` is counted up).
void buildClassFromPairs(FastEvaluation& evaluation, AnalysisTables& tables, int simulation, int classNumber,
                         int lastClass);

// MI, S1, V, SD and Zs of (i, c), as computeMoranStatistics leaves them,
// from whatever the tables hold.
void computeStatisticsDirect(FastEvaluation& evaluation, AnalysisTables& tables, int simulation, int classNumber,
                             Real species);

}  // namespace vardelm
