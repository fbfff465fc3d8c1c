// The N by N distance matrix of a plain number file, its size checked before
// anything is read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "companion/files/NumberFile.h"

namespace vardelm {

// The N by N distances of `path`, as doubles, read on the threads of `work`
// by the companion's rules; the classic rules check them against single
// precision where they compare them.
std::vector<double> readDistances(const std::string& path, std::size_t species,
                                  NumberRules rules = NumberRules::companion, const ParallelWork& work = {});

// Of the same matrix read by the companion's rules, only the distances of
// the pairs a < b, row by row (every value read and checked alike).
std::vector<double> readUpperDistances(const std::string& path, std::size_t species, const ParallelWork& work);

// The hint for a plain number file whose first line names species.
extern const char* const kNamesHint;

// a x b, false when the product is more doubles than a vector can hold.
bool multiplyFits(std::size_t a, std::size_t b, std::size_t& product);

// `count` doubles in gigabytes, for messages about memory.
std::string sizeText(std::size_t count);

}  // namespace vardelm
