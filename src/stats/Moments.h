#pragma once

#include "run/Tables.h"

// Deviations, their squares and fourth powers and sums, the kurtosis and the
// cross products of simulation I.
void computeMoments(AnalysisTables& tables, Real simulation, Real species);
