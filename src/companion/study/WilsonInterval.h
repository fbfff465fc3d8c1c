// The Wilson score interval of a binomial proportion: x successes in n
// trials, at the two-sided level whose normal quantile is `z` (1.96 for
// 95 %). It stays within 0 to 1 and is not empty at x = 0 or x = n, so a
// share of significant simulations reads as power or type-I error with its
// uncertainty.
#pragma once

#include <cstddef>

namespace vardelm {

inline constexpr double kNormalQuantile975 = 1.959963984540054;

struct ProportionInterval {
    double low = 0;
    double high = 1;
};

// For n = 0 the whole range 0 to 1.
ProportionInterval wilsonInterval(std::size_t x, std::size_t n, double z = kNormalQuantile975);

}  // namespace vardelm
