/*
 * Sends the work for each simulation and class down one of two paths, chosen by the mode kept in
 * Evaluation. The straightforward path goes through the tables with an index check at each step.
 * The other has startEvaluation check table ranges and starting values once, and then works with
 * whole-number indices. There the moments come first, then the distance matrix is noted, then each
 * class gets its sums and after them its statistics. Evaluation carries what these calls share:
 * the species count, the last valid indices, the indices checked most recently and the working
 * data in fast.
 */
#include "classic/stats/Evaluation.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "classic/stats/ClassWeights.h"
#include "classic/stats/Moments.h"
#include "classic/stats/MoranStatistics.h"

namespace vardelm {

namespace {

// A broken precondition leaves as std::logic_error, which carries no failure number for the run to
// report.
void require(const bool condition, const char* what) {
    if (!condition) throw std::logic_error(what);
}

bool isSquareOf(const RealTable& table, const int n) { return table.upper1 == n && table.upper2 == n; }

// Every cell of rows 1 to `rows` and columns 1 to `columns` holds `value`,
// bit for bit.
bool holdsEverywhere(const RealTable& table, const int rows, const int columns, const Real value) {
    // One row's worth of the value, compared with each row in turn; with no columns nothing is
    // compared and the answer is true.
    const std::vector<Real> pattern(static_cast<std::size_t>(columns), value);
    // Rows include a column 0. With upper2 = 5 a row takes 6 cells, so row 2 starts at cell 12 and
    // its comparison at cell 13.
    const std::size_t width = static_cast<std::size_t>(table.upper2 + 1);
    for (int i = 1; i <= rows; ++i)
        if (columns > 0 && std::memcmp(&table.cells[static_cast<std::size_t>(i) * width + 1], pattern.data(),
                                       pattern.size() * sizeof(Real)) != 0)
            return false;
    return true;
}

// The same Real (bit for bit) against the same last index gives the same
// index: only indices that passed are kept.
int simulationIndex(Evaluation& evaluation, const Real simulation) {
    const auto pattern = std::bit_cast<std::uint32_t>(simulation);
    // A kept index is at least 1, so 0 can mean that none is kept yet. Without that test a
    // simulation whose bits happened to equal the starting pattern would get index 0.
    if (pattern == evaluation.checkedSimulationBits && evaluation.checkedSimulation != 0)
        return evaluation.checkedSimulation;
    const int i = checkedIndex(simulation, evaluation.lastSimulation);
    require(i >= 1, "simulations count from 1");
    // Stored after both checks, so a throw leaves the last good pattern and index together.
    evaluation.checkedSimulationBits = pattern;
    evaluation.checkedSimulation = i;
    return i;
}

int classIndex(Evaluation& evaluation, const Real classNumber) {
    const auto pattern = std::bit_cast<std::uint32_t>(classNumber);
    // Classes have a memory of their own, so going from class to class within a simulation does
    // not displace the simulation's index.
    if (pattern == evaluation.checkedClassBits && evaluation.checkedClass != 0) return evaluation.checkedClass;
    const int c = checkedIndex(classNumber, evaluation.lastClass);
    require(c >= 1, "classes count from 1");
    evaluation.checkedClassBits = pattern;
    evaluation.checkedClass = c;
    return c;
}

}  // namespace

Evaluation startEvaluation(const EvaluationMode mode, const AnalysisTables& tables, const Real simulations,
                           const Real species, const Real classes) {
    Evaluation evaluation;
    evaluation.mode = mode;
    evaluation.species = species;
    // The straightforward evaluation checks every index as it goes and
    // relies on nothing else.
    if (mode == EvaluationMode::Straightforward) return evaluation;
    const int n = checkedIndex(species, tables.distances.upper1);
    const RealTable* const bySpecies[] = {&tables.crossProducts, &tables.distances};
    // An exact match is asked for, not just enough room: the place a * (n + 1) + b of a pair in
    // the flat cells depends on the column count.
    for (const RealTable* table : bySpecies) require(isSquareOf(*table, n), "the tables are those of N");
    const RealTable* const bySimulation[] = {&tables.values, &tables.deviations, &tables.squares, &tables.fourthPowers};
    for (const RealTable* table : bySimulation) require(table->upper2 == n, "the tables are those of N");

    // The whole part of each count, the last index a loop from 1 reaches; a count below 1 leaves
    // nothing to evaluate.
    const int rows = lastReached(simulations);
    const int columns = lastReached(classes);
    const RealTable* const byClass[] = {&tables.classExponent,
                                        &tables.crossProductSum,
                                        &tables.s0,
                                        &tables.sumSquaredRowSums,
                                        &tables.s2,
                                        &tables.s1Sum,
                                        &tables.s1,
                                        &tables.moranI,
                                        &tables.variance,
                                        &tables.standardDeviation,
                                        &tables.zScore};
    for (const RealTable* table : byClass) {
        require(table->upper1 >= rows && table->upper2 >= columns, "the tables hold every simulation and class");
        // With equal ranges, a given simulation and class stand at the same cell offset in each of
        // these tables.
        require(table->upper1 == byClass[0]->upper1 && table->upper2 == byClass[0]->upper2,
                "the tables of simulations by classes have the same ranges");
    }
    const RealTable* const bySimulationOnly[] = {&tables.mean, &tables.kurtosis, &tables.sumSquares,
                                                 &tables.sumFourthPowers};
    // A last column of 0 means one cell per row, so the value of simulation i stands at cell i.
    for (const RealTable* table : bySimulationOnly)
        require(table->upper1 >= rows && table->upper2 == 0, "the tables hold every simulation");
    for (const RealTable* table : bySimulation) require(table->upper1 >= rows, "the tables hold every simulation");
    // Class C reads L(C) and L(C + 1). With no class to evaluate none is
    // read, and the table may hold no limit (a count of -0.5 gives it the
    // range 0..0).
    require(tables.classLimits.upper2 == 0 && (columns == 0 || tables.classLimits.upper1 >= columns + 1),
            "the limits of every class are in the table");
    // From here on these are the bounds that simulationIndex and classIndex check against, so an
    // index they accept lies within the ranges tested above.
    evaluation.lastSimulation = rows;
    evaluation.lastClass = columns;
    // A distance raised to -0 gives 1, so each pair in a class weighs 1. The bits are compared
    // because +0 and -0 are equal under ==.
    require(holdsEverywhere(tables.classExponent, rows, columns, -0.0f), "every class exponent is -0");
    const RealTable* const sums[] = {&tables.crossProductSum, &tables.s0, &tables.sumSquaredRowSums, &tables.s2,
                                     &tables.s1Sum};
    // The class sums are built up from what the cells hold, so anything but zero at the start
    // would be carried into the statistics.
    for (const RealTable* table : sums)
        require(holdsEverywhere(*table, rows, columns, 0.0f), "every class sum is +0, as created");
    return evaluation;
}

void evaluateMoments(Evaluation& evaluation, AnalysisTables& tables, const Real simulation) {
    if (evaluation.mode == EvaluationMode::Straightforward) {
        computeMoments(tables, simulation, evaluation.species);
        return;
    }
    const int i = simulationIndex(evaluation, simulation);
    // Goes up each time products are formed, even for the same simulation again, which the index
    // noted beside it would not show.
    ++evaluation.fast.productsFormed;
    evaluation.fast.productsSimulation = i;
    computeMomentsDirect(tables, i, static_cast<int>(evaluation.species));
}

void useDistanceMatrix(Evaluation& evaluation, const AnalysisTables& tables, const bool unchanged) {
    if (evaluation.mode == EvaluationMode::Straightforward) return;
    // With fewer than two species the moments already failed (the kurtosis
    // is 0 / 0).
    const int n = static_cast<int>(evaluation.species);
    // Two species give the single pair (1,2), the smallest matrix with anything to put in a class.
    require(n >= 2, "a class is evaluated for two species or more");
    // The matrix noted last is the one the reading before left in the table.
    if (unchanged && evaluation.fast.species == n && evaluation.fast.distances.size() == tables.distances.cells.size())
        return;
    // Reached for an unchanged matrix too, when the species count or the number of cells noted
    // does not match the table.
    noteDistanceMatrix(evaluation.fast, tables, n);
}

void evaluateClassSums(Evaluation& evaluation, AnalysisTables& tables, const Real simulation, const Real classNumber) {
    if (evaluation.mode == EvaluationMode::Straightforward) {
        clearClassWeights(tables, evaluation.species);
        buildClass(tables, simulation, classNumber, evaluation.species);
        return;
    }
    buildClassFromPairs(evaluation.fast, tables, simulationIndex(evaluation, simulation),
                        classIndex(evaluation, classNumber), evaluation.lastClass);
}

void evaluateClassStatistics(Evaluation& evaluation, AnalysisTables& tables, const Real simulation,
                             const Real classNumber) {
    if (evaluation.mode == EvaluationMode::Straightforward) {
        computeMoranStatistics(tables, simulation, classNumber, evaluation.species);
        return;
    }
    // Right after evaluateClassSums for the same simulation and class, both indices come from the
    // kept ones without another check.
    computeStatisticsDirect(evaluation.fast, tables, simulationIndex(evaluation, simulation),
                            classIndex(evaluation, classNumber), evaluation.species);
}

}  // namespace vardelm
