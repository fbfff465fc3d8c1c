// The long-format results table as CSV: a header row, then one row per
// simulation and class. Numbers are written in the shortest form that reads
// back to the same double (the limits of the classic rules to the same Real);
// a missing value is an empty cell, and the reason column says why. The last
// two columns name the alternative of the p-values (two-sided, greater,
// less) and the rule set of the classes (vardelm, classic). The table is described by a
// list of columns, so a column can be added in one place; a reader takes the
// columns by their names from the header and ignores columns it does not
// know, so tables with optional columns read alike. Numbers are written by
// NumberText.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companion/study/StudyError.h"
#include "companion/study/StudyRow.h"

namespace vardelm {

struct CsvColumn {
    const char* name;
    std::string (*write)(const StudyRow& row);
    // Fills the row's field from the cell; false when the cell is malformed.
    bool (*read)(StudyRow& row, std::string_view cell);
    bool required;  // a table without it cannot be read
};

const std::vector<CsvColumn>& studyColumns();

// The permutation p-value column and the permutations' count and seed,
// written only for a study run with permutations.
inline constexpr const char* kPermutationColumn = "p_permutation";
inline constexpr const char* kPermutationCountColumn = "permutations";
inline constexpr const char* kSeedColumn = "seed";

std::string csvHeader(bool permutations = false);
std::string csvLine(const StudyRow& row, bool permutations = false);  // ends with "\n"

// Reads a whole table; throws StudyError at the first problem, with its line
// (0 for the file as a whole).
std::vector<StudyRow> readStudyCsv(std::string_view text);

}  // namespace vardelm
