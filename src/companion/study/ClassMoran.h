// Moran's I of one simulation's values under a class's binary weights, in
// double precision, with its expected value, its variance under the
// randomisation assumption (which uses the kurtosis of the values), the z
// score and the two-sided normal p-value. Cases where a statistic does not
// exist give no value and a reason instead of a failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "companion/study/DistanceClasses.h"

namespace vardelm {

// The deviations of one simulation's values from their mean and their sums.
struct Deviations {
    std::vector<double> z;
    double sumSquares = 0;  // sum of z^2
    double kurtosis = 0;    // N sum z^4 / (sum z^2)^2; 0 when sum z^2 is 0
};

Deviations deviationsOf(const double* values, std::size_t species);

struct MoranResult {
    std::optional<double> i;
    std::optional<double> expected;
    std::optional<double> sd;
    std::optional<double> z;
    std::optional<double> p;
    std::string reason;  // why a value is missing; empty when all are there
};

// The reasons, as they appear in the results.
inline constexpr const char* kEmptyClass = "empty class";
inline constexpr const char* kConstantValues = "constant values";
inline constexpr const char* kTooFewSpecies = "fewer than 4 species";
inline constexpr const char* kVarianceNotPositive = "variance not positive";

// The sum over the class's pairs a < b of z(a) z(b).
double crossProductSum(const DistanceClass& cls, const Deviations& deviations);

// I and the rest from the cross-product sum over the class's pairs.
MoranResult moranFromSums(const DistanceClass& cls, const Deviations& deviations, double crossProducts);

MoranResult moranOfClass(const DistanceClass& cls, const Deviations& deviations);

// 2 Phi(-|z|).
double twoSidedNormalP(double z);

}  // namespace vardelm
