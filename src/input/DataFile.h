#pragma once

#include <string_view>

#include "core/Tables.h"

namespace vardelm {

// Reads NSIM times N values into the simulation table, forming each
// simulation's sum and mean.
void readDataFile(std::string_view typedName, AnalysisTables& tables, Real simulations, Real species);

}  // namespace vardelm
