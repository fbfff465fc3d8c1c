// A small run of the statistics, set up the way the analysis run does it:
// typed limits with the first-limit adjustment, class exponents, values with
// their running sums and means, and the upper triangle of the distances.
#pragma once

#include <vector>

#include "core/Tables.h"
#include "classic/stats/ClassLimits.h"
#include "classic/stats/ClassWeights.h"
#include "classic/stats/Moments.h"
#include "classic/stats/MoranStatistics.h"

using namespace vardelm;

struct StatsRun {
    Real simulations = 0;
    Real species = 0;
    Real classes = 0;
    AnalysisTables tables;
};

// values[i][a] for simulation i + 1 and species a + 1; distances[a][b] is the
// full matrix as the file holds it. The tables are made for the counts given,
// which need not be whole: typedLimits holds a limit for each pass of the loop
// from 1 to NDC + 1, and values a row for each pass of the loop from 1 to
// NSIM, as the run asks and reads them.
inline StatsRun makeStatsRunWithCounts(const std::vector<std::vector<Real>>& values,
                                       const std::vector<std::vector<Real>>& distances,
                                       const std::vector<Real>& typedLimits, const Real simulations,
                                       const Real classes) {
    StatsRun run;
    run.simulations = simulations;
    run.species = static_cast<Real>(distances.size());
    run.classes = classes;
    run.tables = createAnalysisTables(run.simulations, run.species, run.classes);
    AnalysisTables& t = run.tables;
    const Real lastLimit = roundToReal(Extended{classes} + 1.0f);
    for (Real c = 1; c <= lastLimit; c = c + 1) {
        cell(t.classLimits, c) = typedLimits.at(static_cast<std::size_t>(c) - 1);
        addToFirstLimit(t);
    }
    setClassExponents(t, run.simulations, run.classes);
    for (Real simulation = 1; simulation <= simulations; simulation = simulation + 1) {
        const std::vector<Real>& row = values.at(static_cast<std::size_t>(simulation) - 1);
        for (std::size_t a = 0; a < row.size(); ++a) {
            cell(t.values, simulation, static_cast<Real>(a + 1)) = row[a];
            cell(t.sum, simulation) = roundToReal(Extended{cellValue(t.sum, simulation)} + row[a]);
        }
        cell(t.mean, simulation) = simulationMean(cellValue(t.sum, simulation), run.species);
    }
    for (std::size_t a = 0; a < distances.size(); ++a)
        for (std::size_t b = 0; b < distances[a].size(); ++b)
            cell(t.distances, static_cast<Real>(a + 1), static_cast<Real>(b + 1)) = distances[a][b];
    return run;
}

// The whole counts of the rows given: NSIM rows of values, NDC + 1 limits.
inline StatsRun makeStatsRun(const std::vector<std::vector<Real>>& values,
                             const std::vector<std::vector<Real>>& distances, const std::vector<Real>& typedLimits) {
    return makeStatsRunWithCounts(values, distances, typedLimits, static_cast<Real>(values.size()),
                                  static_cast<Real>(typedLimits.size()) - 1.0f);
}

// One class of one simulation, as the run processes it after the moments.
inline void analyseClass(StatsRun& run, const Real simulation, const Real classNumber) {
    clearClassWeights(run.tables, run.species);
    buildClass(run.tables, simulation, classNumber, run.species);
    computeMoranStatistics(run.tables, simulation, classNumber, run.species);
}

// Every simulation and class in the run's order.
inline void analyseAll(StatsRun& run) {
    for (Real i = 1; i <= run.simulations; i = i + 1) {
        computeMoments(run.tables, i, run.species);
        for (Real c = 1; c <= run.classes; c = c + 1) analyseClass(run, i, c);
    }
}

// A matrix with every off-diagonal entry equal to `distance`.
inline std::vector<std::vector<Real>> uniformDistances(const int species, const Real distance) {
    std::vector<std::vector<Real>> d(static_cast<std::size_t>(species),
                                     std::vector<Real>(static_cast<std::size_t>(species), distance));
    for (int a = 0; a < species; ++a) d[static_cast<std::size_t>(a)][static_cast<std::size_t>(a)] = 0;
    return d;
}
