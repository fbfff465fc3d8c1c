#include "companion/study/Deviations.h"

#include <algorithm>
#include <cmath>

#include "companion/study/CompensatedSum.h"

namespace vardelm {

namespace {

// The power of two that brings `largest` (finite, non-zero) into [1, 2).
int scaleExponent(const double largest) { return -std::ilogb(largest); }

double largestMagnitude(const std::vector<double>& v) {
    double largest = 0;
    for (const double x : v) largest = std::max(largest, std::fabs(x));
    return largest;
}

}  // namespace

Deviations deviationsOf(const double* values, const std::size_t species) {
    Deviations d;
    d.z.assign(values, values + species);
    const double largestValue = largestMagnitude(d.z);
    if (species == 0 || !(largestValue > 0)) {
        std::fill(d.z.begin(), d.z.end(), 0.0);
        return d;
    }
    const int valueScale = scaleExponent(largestValue);
    CompensatedSum sum;
    for (double& x : d.z) {
        x = std::ldexp(x, valueScale);
        add(sum, x);
    }
    const double mean = total(sum) / static_cast<double>(species);
    for (double& x : d.z) x -= mean;
    const double largestDeviation = largestMagnitude(d.z);
    if (!(largestDeviation > 0)) return d;
    const int deviationScale = scaleExponent(largestDeviation);
    CompensatedSum squares;
    CompensatedSum fourth;
    for (double& x : d.z) {
        x = std::ldexp(x, deviationScale);
        const double x2 = x * x;
        add(squares, x2);
        add(fourth, x2 * x2);
    }
    d.sumSquares = total(squares);
    d.kurtosis = static_cast<double>(species) * total(fourth) / (d.sumSquares * d.sumSquares);
    return d;
}

}  // namespace vardelm
