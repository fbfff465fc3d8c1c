#pragma once

#include "core/Tables.h"

namespace vardelm {

// One raise of the first limit: L(1) + 0.001, rounded to Real.
Real raisedFirstLimit(Real first);

// After each typed limit: L(1) = L(1) + 0.001.
void addToFirstLimit(AnalysisTables& tables);

// E(I, C) = negative zero for every simulation and class.
void setClassExponents(AnalysisTables& tables, Real simulations, Real classes);

}  // namespace vardelm
