// Reading an input file of numbers by its path ("-" for standard input): by
// the companion's rules (PlainNumbers.h), or by the item rules and number
// syntax of the classic input files, each value kept as the double it reads
// as. Problems are reported with the file, the position of the value and the
// reason.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "companion/files/LinePieces.h"

namespace vardelm {

enum class NumberRules { companion, classic };

// How the values of a file by the companion's rules stand in lines.
struct NumberLines {
    std::size_t lines = 0;  // lines that hold values
    std::size_t width = 0;  // values on the first of them
    bool even = false;      // every such line holds `width` values
};

// Exactly `count` values; a file holding fewer or more is refused, naming
// both counts. `needed` says where the count comes from ("NSIM x N = ...").
struct NumberFileReading {
    NumberRules rules = NumberRules::companion;
    // Added to the refusal of a first line that is no numbers (by the
    // companion's rules), such as the header of a named table.
    std::string namesHint;
    NumberLines* lines = nullptr;  // filled, when given, by the companion's rules
    // By the companion's rules: when not 0, the values are an upperOf x
    // upperOf matrix of which only those right of the diagonal are returned
    // (PlainNumbers.h); the file is read on the threads of `work`.
    std::size_t upperOf = 0;
    ParallelWork work;
};

std::vector<double> readNumberFile(const std::string& path, std::size_t count, const std::string& needed,
                                   const NumberFileReading& reading = {});

}  // namespace vardelm
