/*
 * Runs a whole analysis from the console: asks for file names, counts and class limits, fills the
 * tables, evaluates each simulation and appends its results. The order in analysisRun matters,
 * since the tables are sized from the answers and take the limits before the exponents are set and
 * the evaluation starts. The tables, the Evaluation and the kept distance reading live through the
 * loop and are shared by the simulations. runProgram catches failures and interrupts and ends the
 * run through closeRun.
 */
#include "classic/run/AnalysisRun.h"

#include <new>

#include "classic/console/ReplyParsing.h"
#include "core/RunError.h"
#include "core/Tables.h"
#include "host/DeferredTermination.h"
#include "classic/input/DataFile.h"
#include "classic/input/DistanceFile.h"
#include "classic/input/KeptDistanceReading.h"
#include "classic/output/CorrelogramFile.h"
#include "classic/output/StatisticsFile.h"
#include "classic/run/Restart.h"
#include "classic/run/StandardHandles.h"
#include "classic/run/Termination.h"
#include "classic/stats/ClassLimits.h"
#include "classic/stats/Evaluation.h"

namespace vardelm {

namespace {

const std::string kRule(55, '_');
const std::string kBlankRow(50, ' ');

AnalysisSettings askSettings(ConsoleDialog& console) {
    AnalysisSettings settings;
    writeLine(console, "");
    writeLine(console, "VARDELM - Phylogenetic Autocorrelation Analysis Program");
    writeLine(console, "");
    writeLine(console, "Version 4.0 (for analysis of simulations from KESP/LUVO)");
    writeLine(console, "");
    writeLine(console, kRule);
    writeLine(console, "");
    writeLine(console, "");
    settings.dataFileName = askText(console, "DATA MATRIX");
    writeLine(console, "");
    settings.distanceFileName = askText(console, "PHYLOGENETIC DISTANCE MATRIX (W)");
    writeLine(console, "");
    settings.statisticsFileName = askText(console, "OUTPUT MATRIX 1 (Moran's I)");
    writeLine(console, "");
    settings.correlogramFileName = askText(console, "OUTPUT MATRIX 2 (Correlograms)");
    writeLine(console, "");
    writeLine(console, kRule);
    writeLine(console, "");
    settings.simulations = askNumber(console, "Number  of  simulations");
    writeLine(console, "");
    settings.species = askWholeNumber(console, "Number of species");
    writeLine(console, "");
    writeLine(console, "");
    clearScreen(console);
    writeLine(console, "");
    settings.classes = askNumber(console, "Number of distance classes in the correlograms");
    return settings;
}

void askClassLimits(ConsoleDialog& console, AnalysisTables& tables, const Real classes) {
    writeLine(console, "");
    writeLine(console, "");
    writeLine(console, "Define the limits of distance classes (the first is zero)");
    // One limit more than there are classes: 5 classes ask for 6 limits.
    const Real last = roundToReal(Extended{classes} + 1.0f);
    for (Real c = 1; c <= last; c = roundToReal(Extended{c} + 1.0f)) {
        cell(tables.classLimits, c) = askNumber(console, "");
        addToFirstLimit(tables);
    }
}

// One simulation: its moments, the distance matrix read anew, every class,
// and its lines in both result files. The fast evaluation reads the distance
// file through `reading`, which parses it again only when its bytes changed.
void analyseSimulation(ConsoleDialog& console, const AnalysisSettings& settings, AnalysisTables& tables,
                       Evaluation& evaluation, KeptDistanceReading& reading, const Real simulation) {
    evaluateMoments(evaluation, tables, simulation);
    clearScreen(console);
    // Stays false in the straightforward mode and after the first fast reading, when nothing is
    // kept yet. useDistanceMatrix is told of an unchanged matrix only when the file's bytes
    // matched those of the reading before.
    bool unchanged = false;
    if (evaluation.mode == EvaluationMode::Fast)
        unchanged = readDistanceFileKept(reading, settings.distanceFileName, tables, settings.species);
    else
        readDistanceFile(settings.distanceFileName, tables, settings.species);
    useDistanceMatrix(evaluation, tables, unchanged);
    clearScreen(console);
    const Real classes = settings.classes;
    // A count of 3.5 gives passes for 1, 2 and 3, and a count below 1 gives none. Within a pass
    // the sums of the class come before its statistics.
    for (Real c = 1; c <= classes; c = roundToReal(Extended{c} + 1.0f)) {
        writeProcessingRows(console, " Processing simulation number", simulation, kBlankRow);
        evaluateClassSums(evaluation, tables, simulation, c);
        clearScreen(console);
        evaluateClassStatistics(evaluation, tables, simulation, c);
        clearScreen(console);
    }
    clearScreen(console);
    // A named object, so that it lives to the closing brace and spans both appends; an unnamed
    // temporary would be gone before the first.
    const TerminationDeferred wholeSimulation;
    appendStatistics(settings.statisticsFileName, tables, simulation, classes);
    appendCorrelogram(settings.correlogramFileName, tables, simulation, classes);
}

}  // namespace

void analysisRun(ConsoleDialog& console, char** arguments, const EvaluationMode mode) {
    clearScreen(console);
    const AnalysisSettings settings = askSettings(console);
    AnalysisTables tables = createAnalysisTables(settings.simulations, settings.species, settings.classes);
    askClassLimits(console, tables, settings.classes);
    setClassExponents(tables, settings.simulations, settings.classes);
    writeLine(console, "");
    clearScreen(console);

    Evaluation evaluation = startEvaluation(mode, tables, settings.simulations, settings.species, settings.classes);

    readDataFile(settings.dataFileName, tables, settings.simulations, settings.species);
    KeptDistanceReading reading;
    // With this set, a reading whose bytes match leaves the cells as they are instead of copying N
    // by N values back. Code that wrote to these cells between simulations would break that.
    reading.cellsHoldLastReading = true;  // only the readings write the distances of the run's tables
    const Real simulations = settings.simulations;
    for (Real i = 1; i <= simulations; i = roundToReal(Extended{i} + 1.0f))
        analyseSimulation(console, settings, tables, evaluation, reading, i);

    clearScreen(console);
    writeLine(console, "Moran's statistics saved into a file...");
    writeLine(console, "");
    writeLine(console, "Correlograms printed into a file...");
    writeLine(console, "");
    writeLine(console, "");
    writeLine(console, "Do you wish another analysis [Y/N]?");
    const std::string answer = askText(console, "");
    if (textEquals(answer, "Y")) restartRun(console, "VARDELM2", arguments);
    clearScreen(console);
}

int runProgram(char** arguments, const EvaluationMode mode) {
    // Done before other descriptors are opened: POSIX gives out the lowest free number, so with
    // standard output closed a result file could become descriptor 1 and receive the console's
    // text.
    openClosedStandardHandles();
    setSignalDispositions();
    // Made outside the try blocks because the handlers still need it to report and to close the
    // run.
    ConsoleDialog console = makeConsole(startTerminal());
    try {
        // Two levels are needed because a handler does not catch what another handler of the same
        // try throws. The failure 7 raised for bad_alloc leaves the inner try and reaches the
        // RunError handler outside, which reports it like any other.
        try {
            analysisRun(console, arguments, mode);
            return closeRun(console, ExitReason::RegularEnd, 0);
        } catch (const std::bad_alloc&) {
            fail(7);
        }
    } catch (const RunError& error) {
        const int status = reportFailure(console, error);
        return closeRun(console, ExitReason::Failure, status);
    } catch (const RunInterrupt&) {
        return closeRun(console, ExitReason::Interrupt, 0);
    }
}

}  // namespace vardelm
