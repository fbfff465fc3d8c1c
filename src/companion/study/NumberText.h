// Numbers written as text in the shortest form that reads back as the same
// value: the study's tables and the summary's report write every number so.
#pragma once

#include <string>

#include "core/Arithmetic.h"

namespace vardelm {

// Shortest text that reads back as the same double (Real for `realText`).
std::string doubleText(double value);
std::string realText(Real value);

}  // namespace vardelm
