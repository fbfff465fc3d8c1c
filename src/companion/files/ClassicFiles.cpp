/*
 * Feeds a study into the tables of the classic single-precision evaluation and appends its results
 * to the two classic files. startClassicFiles must run first: it creates the shared state and
 * fills it with limits, values and distances. After that, appendClassicSimulation evaluates one
 * simulation per call and adds its lines, so the files hold the simulations in the order of the
 * calls.
 */
#include "companion/files/ClassicFiles.h"

#include "companion/files/ClassicResultFile.h"
#include "core/Tables.h"
#include "host/AppendFile.h"
#include "classic/input/DataFile.h"
#include "classic/input/DistanceFile.h"
#include "classic/output/CorrelogramFile.h"
#include "classic/output/StatisticsFile.h"
#include "classic/stats/ClassLimits.h"
#include "classic/stats/Evaluation.h"
#include "text/NumberSyntax.h"

namespace vardelm {

struct ClassicFiles::State {
    AnalysisTables tables;
    Evaluation evaluation;
};

void startClassicFiles(ClassicFiles& files, const StudyInput& input, const std::vector<Real>& typedLimits) {
    files.simulations = static_cast<Real>(input.simulations);
    files.species = static_cast<Real>(input.species);
    // One limit more than classes: 6 limits make 5 classes.
    files.classes = static_cast<Real>(typedLimits.size() - 1);
    files.state = std::make_shared<ClassicFiles::State>();
    AnalysisTables& tables = files.state->tables;
    tables = createAnalysisTables(files.simulations, files.species, files.classes);
    for (std::size_t c = 0; c < typedLimits.size(); ++c) {
        cell(tables.classLimits, static_cast<Real>(c + 1)) = typedLimits[c];
        // Called after each stored limit rather than once after the loop; moving it out could
        // change the first limit and so the bytes of the files.
        addToFirstLimit(tables);
    }
    setClassExponents(tables, files.simulations, files.classes);
    const std::size_t n = input.species;
    // Values lie simulation by simulation, while the tables count from 1: with 20 species, i = 2
    // and a = 3 read value 43 and store it for simulation 3, species 4.
    for (std::size_t i = 0; i < input.simulations; ++i) {
        for (std::size_t a = 0; a < n; ++a)
            storeDataValue(tables, static_cast<Real>(i + 1), static_cast<Real>(a + 1), toReal(input.values[i * n + a]));
        formSimulationMean(tables, static_cast<Real>(i + 1), files.species);
    }
    std::vector<Real> distances(input.distances.size());
    for (std::size_t k = 0; k < distances.size(); ++k) distances[k] = toReal(input.distances[k]);
    storeDistanceMatrix(tables, distances, files.species);
    files.state->evaluation =
        startEvaluation(EvaluationMode::Fast, tables, files.simulations, files.species, files.classes);
}

void appendClassicSimulation(ClassicFiles& files, const std::size_t index) {
    AnalysisTables& tables = files.state->tables;
    const Real simulation = static_cast<Real>(index + 1);
    evaluateMoments(files.state->evaluation, tables, simulation);
    // The classic run reads the same matrix anew here.
    useDistanceMatrix(files.state->evaluation, tables);
    // The class number is itself a Real, and each step is rounded back to that precision.
    for (Real c = 1; c <= files.classes; c = roundToReal(Extended{c} + 1.0f)) {
        evaluateClassSums(files.state->evaluation, tables, simulation, c);
        evaluateClassStatistics(files.state->evaluation, tables, simulation, c);
    }
    // Both files are opened and closed for each simulation, so none stays open between calls.
    AppendFile statistics;
    openResultFile(statistics, files.statistics);
    writeStatisticsLines(statistics, tables, simulation, files.classes);
    close(statistics);
    AppendFile correlograms;
    openResultFile(correlograms, files.correlograms);
    writeCorrelogramLine(correlograms, tables, simulation, files.classes);
    close(correlograms);
}

}  // namespace vardelm
