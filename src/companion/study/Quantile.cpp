/*
 * Interpolates between neighbouring sorted values: 10, 20, 40 at probability 0.75 give h = 1.5,
 * hence 30.
 */
#include "companion/study/Quantile.h"

#include <cmath>

namespace vardelm {

double quantile(const std::vector<double>& sorted, const double probability) {
    const double h = static_cast<double>(sorted.size() - 1) * probability;
    const double below = std::floor(h);
    const auto k = static_cast<std::size_t>(below);
    // Probability 1 or a single value leaves no neighbour above.
    if (k + 1 >= sorted.size()) return sorted.back();
    return sorted[k] + (h - below) * (sorted[k + 1] - sorted[k]);
}

}  // namespace vardelm
