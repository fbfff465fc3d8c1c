#include "companion/study/WilsonInterval.h"

#include <algorithm>
#include <cmath>

namespace vardelm {

ProportionInterval wilsonInterval(const std::size_t x, const std::size_t n, const double z) {
    if (n == 0) return {0, 1};
    const double trials = static_cast<double>(n);
    const double share = static_cast<double>(x) / trials;
    const double z2 = z * z;
    const double centre = (share + z2 / (2 * trials)) / (1 + z2 / trials);
    const double half = z / (1 + z2 / trials) * std::sqrt(share * (1 - share) / trials + z2 / (4 * trials * trials));
    // At x = 0 and x = n one end is exactly 0 or 1; rounding must not move it.
    return {x == 0 ? 0.0 : std::max(0.0, centre - half), x == n ? 1.0 : std::min(1.0, centre + half)};
}

}  // namespace vardelm
