// Reading back the two classic result files: the statistics file (a line of
// I, SD and z per simulation and class) and the correlogram file (a line of
// I per class per simulation), fields of three decimals, a wider field behind
// a "%" marker included. Neither names its simulation or class: lines are
// counted, so the class count must be given.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "companion/study/StudyError.h"
#include "companion/study/StudyRow.h"

namespace vardelm {

// The rows the two files hold. With `species`, E(I) = -1 / (N - 1) is filled
// in. The limits are not known (NaN); p is the normal p of the written z for
// `alternative`. Throws StudyError naming the file and line of a problem.
std::vector<StudyRow> readClassicResults(std::string_view statistics, std::string_view correlograms,
                                         std::size_t classes, std::optional<std::size_t> species,
                                         Alternative alternative);

// The numbers of one line of fixed fields.
std::optional<std::vector<double>> fixedFieldValues(std::string_view line);

}  // namespace vardelm
