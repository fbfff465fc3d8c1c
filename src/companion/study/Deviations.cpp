#include "companion/study/Deviations.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "companion/study/CompensatedSum.h"

namespace vardelm {

namespace {

// The power of two that brings `largest` (finite, non-zero) into [1, 2).
int scaleExponent(const double largest) { return -std::ilogb(largest); }

// Multiplies by 2^exponent: exact unless the result leaves the normal
// range, where it is rounded once either way. A power that is itself a
// normal double is a plain product; ldexp does the rest.
struct PowerOfTwo {
    int exponent = 0;
    double factor = 0;  // 2^exponent, when it is a normal double
};

PowerOfTwo powerOfTwo(const int exponent) {
    const bool normal = exponent >= DBL_MIN_EXP - 1 && exponent <= DBL_MAX_EXP - 1;
    return {exponent, normal ? std::ldexp(1.0, exponent) : 0.0};
}

double scaled(const double x, const PowerOfTwo& power) {
    return power.factor != 0 ? x * power.factor : std::ldexp(x, power.exponent);
}

double largestMagnitude(const DeviationValues& v) {
    double largest = 0;
    for (const double x : v) largest = std::max(largest, std::fabs(x));
    return largest;
}

}  // namespace

Deviations deviationsOf(const double* values, const std::size_t species) {
    Deviations d;
    fillDeviations(d, values, species);
    return d;
}

void fillDeviations(Deviations& d, const double* values, const std::size_t species) {
    d.sumSquares = 0;
    d.kurtosis = 0;
    d.z.assign(values, values + species);
    const double largestValue = largestMagnitude(d.z);
    if (species == 0 || !(largestValue > 0)) {
        std::fill(d.z.begin(), d.z.end(), 0.0);
        return;
    }
    const PowerOfTwo valueScale = powerOfTwo(scaleExponent(largestValue));
    CompensatedSum sum;
    for (double& x : d.z) {
        x = scaled(x, valueScale);
        add(sum, x);
    }
    const double mean = total(sum) / static_cast<double>(species);
    for (double& x : d.z) x -= mean;
    const double largestDeviation = largestMagnitude(d.z);
    if (!(largestDeviation > 0)) return;
    const PowerOfTwo deviationScale = powerOfTwo(scaleExponent(largestDeviation));
    CompensatedSum squares;
    CompensatedSum fourth;
    for (double& x : d.z) {
        x = scaled(x, deviationScale);
        const double x2 = x * x;
        add(squares, x2);
        add(fourth, x2 * x2);
    }
    d.sumSquares = total(squares);
    d.kurtosis = static_cast<double>(species) * total(fourth) / (d.sumSquares * d.sumSquares);
}

}  // namespace vardelm
