#include "classic/run/AnalysisRun.h"

// The straightforward build (VARDELM2-REFERENCE.EXE) is this program with
// VARDELM_STRAIGHTFORWARD defined: the statistics evaluated cell by cell as
// the formulas are written, the reference the fast evaluation is checked on.
#ifdef VARDELM_STRAIGHTFORWARD
constexpr vardelm::EvaluationMode kMode = vardelm::EvaluationMode::Straightforward;
#else
constexpr vardelm::EvaluationMode kMode = vardelm::EvaluationMode::Fast;
#endif

int main(int, char** arguments) { return vardelm::runProgram(arguments, kMode); }
