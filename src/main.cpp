#include "run/AnalysisRun.h"

int main(int, char** arguments) { return runProgram(arguments); }
