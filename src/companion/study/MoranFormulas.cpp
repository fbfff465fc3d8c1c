/*
 * Evaluates closed formulas that share no state and do not check their arguments, so the caller
 * must bring enough species.
 */
#include "companion/study/MoranFormulas.h"

#include <cmath>

namespace vardelm {

double moranExpectation(const std::size_t species) { return -1.0 / (static_cast<double>(species) - 1.0); }

double randomisationVariance(const std::size_t species, const double s0, const double s1, const double s2,
                             const double kurtosis) {
    const double n = static_cast<double>(species);
    const double s0s0 = s0 * s0;
    const double numerator = n * ((n * n - 3.0 * n + 3.0) * s1 - n * s2 + 3.0 * s0s0) -
                             kurtosis * ((n * n - n) * s1 - 2.0 * n * s2 + 6.0 * s0s0);
    // Zero for 1, 2 or 3 species and for a zero s0, hence the need for four species.
    const double denominator = (n - 1.0) * (n - 2.0) * (n - 3.0) * s0s0;
    return numerator / denominator - 1.0 / ((n - 1.0) * (n - 1.0));
}

// erfc(z / sqrt(2)) is twice the upper tail at z; taking the tail directly keeps small p-values
// that 1 - Phi(z) would round to 0.
double normalP(const double z, const Alternative alternative) {
    switch (alternative) {
        case Alternative::greater: return 0.5 * std::erfc(z / std::sqrt(2.0));
        case Alternative::less: return 0.5 * std::erfc(-z / std::sqrt(2.0));
        case Alternative::twoSided: break;
    }
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

}  // namespace vardelm
