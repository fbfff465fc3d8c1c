// The deviations of one simulation's values from their mean, the one
// centring every statistic of the companion starts from. They are brought
// to a scale of order one first: the values by the power of two of their
// largest magnitude, the deviations by that of theirs. Scaling by a power of
// two is exact, so the statistics, which do not depend on the scale, are
// those of the values as given, and neither the squares nor the fourth
// powers underflow or overflow whatever the values' own scale.
#pragma once

#include <cstddef>
#include <vector>

#include "companion/study/PageAlignedAllocator.h"

namespace vardelm {

// A million deviations begin on a large page, so that a thread that keeps
// them from one simulation to the next holds them in large pages.
using DeviationValues = std::vector<double, PageAlignedAllocator<double>>;

struct Deviations {
    DeviationValues z;      // value - mean, times a power of two
    double sumSquares = 0;  // sum of z^2; 0 when the values are all equal
    double kurtosis = 0;    // N sum z^4 / (sum z^2)^2; 0 when sum z^2 is 0
};

Deviations deviationsOf(const double* values, std::size_t species);

// The same into `d`, whose memory is kept from one simulation to the next.
void fillDeviations(Deviations& d, const double* values, std::size_t species);

}  // namespace vardelm
