// Moran's I of one simulation's values under a class's binary weights, in
// double precision, with its expected value, its variance under the
// randomisation assumption (which uses the kurtosis of the values), the z
// score and its normal p-value. Cases where a statistic does not exist give
// no value and a reason instead of a failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "companion/study/Alternative.h"
#include "companion/study/Deviations.h"
#include "companion/study/DistanceClasses.h"

namespace vardelm {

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
MoranResult moranFromSums(const DistanceClass& cls, const Deviations& deviations, double crossProducts,
                          Alternative alternative);

MoranResult moranOfClass(const DistanceClass& cls, const Deviations& deviations, Alternative alternative);

}  // namespace vardelm
