/*
 * Hands the argument array to runProgram, whose result becomes the exit status.
 */
#include "run/AnalysisRun.h"

int main(int, char** arguments) { return vardelm::runProgram(arguments); }
