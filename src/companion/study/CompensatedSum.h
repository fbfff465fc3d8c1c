// A running sum that carries the rounding error of every addition along
// (Neumaier's variant of Kahan summation), so that a long sum of terms of
// mixed signs keeps nearly the full double precision.
#pragma once

#include <cmath>

namespace vardelm {

struct CompensatedSum {
    double sum = 0;
    double compensation = 0;
};

inline void add(CompensatedSum& s, const double term) {
    const double t = s.sum + term;
    if (std::fabs(s.sum) >= std::fabs(term))
        s.compensation += (s.sum - t) + term;
    else
        s.compensation += (term - t) + s.sum;
    s.sum = t;
}

inline double total(const CompensatedSum& s) { return s.sum + s.compensation; }

}  // namespace vardelm
