#pragma once

#include "core/Tables.h"

namespace vardelm {

// Sets every class weight, rows and columns 1 to N, to 0.
void clearClassWeights(AnalysisTables& tables, Real species);

// The weights of class C for simulation I and their sums G, S0, R2, S2, H.
void buildClass(AnalysisTables& tables, Real simulation, Real classNumber, Real species);

}  // namespace vardelm
