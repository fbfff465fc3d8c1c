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
