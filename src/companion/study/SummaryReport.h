// A study summary written out: as text for the terminal, and as a CSV table
// with one row per class and a last row ("all") for whole correlograms.
#pragma once

#include <string>

#include "companion/study/StudySummary.h"

namespace vardelm {

std::string summaryText(const StudySummary& summary);
std::string summaryCsv(const StudySummary& summary);

}  // namespace vardelm
