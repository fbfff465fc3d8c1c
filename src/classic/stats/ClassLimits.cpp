#include "classic/stats/ClassLimits.h"

#include <algorithm>

namespace vardelm {

Real raisedFirstLimit(const Real first) { return roundToReal(Extended{first} + 0.001f); }

void addToFirstLimit(AnalysisTables& tables) {
    Real& first = cell(tables.classLimits, 1.0f);
    first = raisedFirstLimit(first);
}

void setClassExponents(AnalysisTables& tables, const Real simulations, const Real classes) {
    // The negation of a stored zero is -0, and any distance raised to -0
    // weighs 1.
    const Real zero = roundToReal(0.0f);
    const Real exponent = roundToReal(-Extended{zero});
    // The loops reach 1 to the whole part of each count. When that is inside
    // the table every cell they reach is set directly; otherwise they run
    // cell by cell and fail at the first cell outside.
    RealTable& e = tables.classExponent;
    const int rows = lastReached(simulations);
    const int columns = lastReached(classes);
    if (rows <= e.upper1 && columns <= e.upper2) {
        for (int i = 1; i <= rows; ++i) {
            Real* const row = &e.cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(e.upper2 + 1)];
            std::fill(row + 1, row + columns + 1, exponent);
        }
        return;
    }
    for (Real i = 1.0f; !(i > simulations); i = roundToReal(Extended{i} + 1.0f))
        for (Real c = 1.0f; !(c > classes); c = roundToReal(Extended{c} + 1.0f)) cell(e, i, c) = exponent;
}

}  // namespace vardelm
