// The one error of the study library: what is wrong with an input, which
// input it is (so that the command line can name its option or file) and,
// for a file read line by line, the line.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vardelm {

enum class StudyInputKind {
    limits,           // a list of class limits
    classes,          // a count or proposal of classes
    statisticsFile,   // the classic statistics file
    correlogramFile,  // the classic correlogram file
    table,            // a results table
    results,          // results gathered from one or more tables
};

struct StudyError : std::runtime_error {
    StudyInputKind input;
    std::size_t line;  // from 1; 0 when the problem has no line

    StudyError(StudyInputKind about, std::string message, std::size_t lineNumber = 0)
        : std::runtime_error(std::move(message)), input(about), line(lineNumber) {}
};

}  // namespace vardelm
