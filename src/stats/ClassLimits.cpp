#include "stats/ClassLimits.h"

namespace vardelm {

Real raisedFirstLimit(const Real first) { return store(Extended{first} + 0.001f); }

void addToFirstLimit(AnalysisTables& tables) {
    Real& first = cell(tables.classLimits, 1.0f);
    first = raisedFirstLimit(first);
}

void setClassExponents(AnalysisTables& tables, const Real simulations, const Real classes) {
    for (Real i = 1.0f; !(i > simulations); i = store(Extended{i} + 1.0f)) {
        for (Real c = 1.0f; !(c > classes); c = store(Extended{c} + 1.0f)) {
            // The negation of a stored zero is -0, and any distance raised to
            // -0 weighs 1.
            const Real zero = store(0.0f);
            cell(tables.classExponent, i, c) = store(-Extended{zero});
        }
    }
}

}  // namespace vardelm
