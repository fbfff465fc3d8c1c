// Reading an input file of numbers by its path ("-" for standard input): by
// the companion's rules (PlainNumbers.h), or by the item rules and number
// syntax of the classic input files, each value kept as the double it reads
// as. Problems are reported with the file, the position of the value and the
// reason.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vardelm {

enum class NumberRules { companion, classic };

// Exactly `count` values; a file holding fewer or more is refused, naming
// both counts. `needed` says where the count comes from ("NSIM x N = ...").
std::vector<double> readNumberFile(const std::string& path, std::size_t count, const std::string& needed,
                                   NumberRules rules = NumberRules::companion);

}  // namespace vardelm
