#pragma once

#include <string_view>

#include "core/Tables.h"
#include "host/AppendFile.h"

namespace vardelm {

// Appends one line of MI, SD and Zs per class of simulation I.
void appendStatistics(std::string_view typedName, const AnalysisTables& tables, Real simulation, Real classes);

// Those lines, written to a file already open for appending.
void writeStatisticsLines(AppendFile& file, const AnalysisTables& tables, Real simulation, Real classes);

}  // namespace vardelm
