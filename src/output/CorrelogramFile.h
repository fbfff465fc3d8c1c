#pragma once

#include <string_view>

#include "core/Tables.h"

namespace vardelm {

// Appends simulation I's correlogram: MI of every class on one line.
void appendCorrelogram(std::string_view typedName, const AnalysisTables& tables, Real simulation, Real classes);

}  // namespace vardelm
