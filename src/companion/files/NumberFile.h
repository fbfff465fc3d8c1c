// Reading an input file of numbers by its path ("-" for standard input) with
// the item rules and number syntax of the classic input files, each value
// kept as the double it reads as. Problems are reported with the file, the
// position of the value and the reason.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vardelm {

// Exactly `count` values; a file holding fewer or more is refused, naming
// both counts. `needed` says where the count comes from ("NSIM x N = ...").
std::vector<double> readNumberFile(const std::string& path, std::size_t count, const std::string& needed);

}  // namespace vardelm
