// The distance file: the N by N matrix W, read anew for every simulation.
#pragma once

#include <string_view>
#include <vector>

#include "core/Tables.h"

namespace vardelm {

// Reads the N by N distance matrix anew from the start of the file, row by
// row. The tables must have been created for this N, a whole number (a
// program fault otherwise): the cells are then reached directly.
void readDistanceFile(std::string_view typedName, AnalysisTables& tables, Real species);

// The same matrix from its N by N values already read, row by row.
void storeDistanceMatrix(AnalysisTables& tables, const std::vector<Real>& values, Real species);

}  // namespace vardelm
