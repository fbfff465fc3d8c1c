// Quantiles by linear interpolation between order statistics (R's type 7,
// its default): for the sorted x(1..n) and probability p, h = (n - 1) p,
// Q(p) = x(floor h + 1) + (h - floor h) (x(floor h + 2) - x(floor h + 1)).
#pragma once

#include <vector>

namespace vardelm {

// `sorted` ascending and not empty.
double quantile(const std::vector<double>& sorted, double probability);

}  // namespace vardelm
