#pragma once

#include "core/Tables.h"

namespace vardelm {

// MI, S1, V, SD and Zs of simulation I and class C.
void computeMoranStatistics(AnalysisTables& tables, Real simulation, Real classNumber, Real species);

// E(I) = -((N - 1) to the power -1), the same for every class.
Real expectedMoranI(Real species);

// The last term of the variance, T6 = -1 / (N - 1) squared.
Real varianceOffset(Real species);

}  // namespace vardelm
