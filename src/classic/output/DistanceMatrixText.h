// The distance matrix as text for the distance file: one row a line, numbers
// separated by a blank, each the shortest decimal that reads back as the same double.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vardelm {

// `values` is the row-major matrix of `species` rows; lines end with LF.
std::string distanceMatrixText(std::size_t species, const std::vector<double>& values);

// The shortest decimal form of `value` that reads back exactly, exponent mark "E".
std::string shortestDecimal(double value);

}  // namespace vardelm
