// The whole program seen from the top: banner, dialogue, tables, the data
// and distance files, the statistics of every simulation and class, the two
// output files, and the closing question.
#pragma once

#include <string>

#include "classic/console/ConsoleDialog.h"
#include "core/Arithmetic.h"
#include "classic/stats/Evaluation.h"

namespace vardelm {

struct AnalysisSettings {
    std::string dataFileName;
    std::string distanceFileName;
    std::string statisticsFileName;
    std::string correlogramFileName;
    Real simulations = 0;  // NSIM
    Real species = 0;      // N
    Real classes = 0;      // NDC
};

// One whole analysis, from the banner to the closing question, with the
// statistics evaluated in `mode`. Returns after the regular end; restarts in
// place of this process on "Y"; a failure or the interrupt leaves it as an
// exception.
void analysisRun(ConsoleDialog& console, char** arguments, EvaluationMode mode);

// The program: terminal set up, the run, and its ending. Returns the exit status.
int runProgram(char** arguments, EvaluationMode mode = EvaluationMode::Fast);

}  // namespace vardelm
