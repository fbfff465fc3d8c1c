#pragma once

#include <string_view>

#include "core/Tables.h"

namespace vardelm {

// Reads the N by N distance matrix anew from the start of the file.
void readDistanceFile(std::string_view typedName, AnalysisTables& tables, Real species);

}  // namespace vardelm
