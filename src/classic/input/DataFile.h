#pragma once

#include <string_view>

#include "core/Tables.h"

namespace vardelm {

// Reads NSIM times N values into the simulation table, forming each
// simulation's sum and mean.
void readDataFile(std::string_view typedName, AnalysisTables& tables, Real simulations, Real species);

// Value a of simulation I as read, added to the simulation's sum.
void storeDataValue(AnalysisTables& tables, Real simulation, Real speciesNumber, Real value);

// M(I) = S(I) / N once the simulation's N values are stored.
void formSimulationMean(AnalysisTables& tables, Real simulation, Real species);

}  // namespace vardelm
