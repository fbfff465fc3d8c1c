#pragma once

#include <string_view>

#include "core/Tables.h"
#include "host/AppendFile.h"

namespace vardelm {

// Appends simulation I's correlogram: MI of every class on one line.
void appendCorrelogram(std::string_view typedName, const AnalysisTables& tables, Real simulation, Real classes);

// That line, written to a file already open for appending.
void writeCorrelogramLine(AppendFile& file, const AnalysisTables& tables, Real simulation, Real classes);

}  // namespace vardelm
