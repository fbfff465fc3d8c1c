// The statistics of a run, simulation by simulation and class by class: the
// moments, the distance matrix just read, the sums of each class's weights
// and its statistics. The fast evaluation (the default) reaches the cells
// directly and keeps each class's pairs from one simulation to the next; the
// straightforward one runs the formulas cell by cell as written, with every
// index checked. Both store the same Reals and fail with the same failures.
#pragma once

#include <cstdint>

#include "core/Tables.h"
#include "classic/stats/FastEvaluation.h"

namespace vardelm {

enum class EvaluationMode { Fast, Straightforward };

struct Evaluation {
    EvaluationMode mode = EvaluationMode::Fast;
    Real species = 0;        // N
    int lastSimulation = 0;  // the last row of the simulation tables
    int lastClass = 0;       // the last column of the class tables
    FastEvaluation fast;     // what the fast evaluation keeps

    // The last simulation and class index checked (0 for none yet), with
    // the bits of the Real given for it: each is asked for several times in
    // a row.
    std::uint32_t checkedSimulationBits = 0;
    int checkedSimulation = 0;
    std::uint32_t checkedClassBits = 0;
    int checkedClass = 0;
};

// The evaluation of a run whose tables were just created for NSIM, N and
// NDC and whose class exponents were just set. The fast one checks what it
// relies on: N is whole and the tables are those of N, the tables hold every
// simulation and class the loops reach and the limits of every class, every
// class exponent is zero and every class sum is still +0 (a program fault,
// std::logic_error, otherwise; the program's own set-up meets all of it for
// any counts it is given).
Evaluation startEvaluation(EvaluationMode mode, const AnalysisTables& tables, Real simulations, Real species,
                           Real classes);

// The moments of simulation I.
void evaluateMoments(Evaluation& evaluation, AnalysisTables& tables, Real simulation);

// After the distance file was read for a simulation; `unchanged` when the
// reading left the values of the reading before in the table (nothing then
// needs to be compared).
void useDistanceMatrix(Evaluation& evaluation, const AnalysisTables& tables, bool unchanged = false);

// The weights of class C of simulation I and their sums.
void evaluateClassSums(Evaluation& evaluation, AnalysisTables& tables, Real simulation, Real classNumber);

// Moran's I of class C of simulation I, its variance, SD and z score.
void evaluateClassStatistics(Evaluation& evaluation, AnalysisTables& tables, Real simulation, Real classNumber);

}  // namespace vardelm
