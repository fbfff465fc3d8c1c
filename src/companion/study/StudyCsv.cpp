/*
 * Writes study rows as CSV lines and reads such a table back, both through the one column list in
 * studyColumns, where a column's writer and reader stand together. csvHeader and csvLine walk that
 * list in the same order and skip the same columns, so a table needs the same `permutations` flag
 * for its header and its lines. readStudyCsv first matches the header's cells to the list, then
 * passes the cells of the later lines to the readers found, and throws at the first problem.
 */
#include "companion/study/StudyCsv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "companion/study/NumberText.h"
#include "text/NumberSyntax.h"
#include "text/ShownText.h"

namespace vardelm {

namespace {

std::string optionalText(const std::optional<double>& value) { return value ? doubleText(*value) : std::string(); }

bool parseDouble(std::string_view cell, double& value) { return readDecimal(cell, value) == DecimalReading::number; }

// An empty cell is a missing value, not a malformed one, and clears the field. Text that fails to
// parse leaves the field as it was.
bool parseOptional(std::string_view cell, std::optional<double>& value) {
    if (cell.empty()) {
        value.reset();
        return true;
    }
    double v = 0;
    if (!parseDouble(cell, v)) return false;
    value = v;
    return true;
}

template <typename Count>
bool parseCount(std::string_view cell, Count& value) {
    // from_chars skips no blanks and stops at the first character that is not part of the number,
    // so the end is compared too: "12x" reads 12 but stops at the x and is refused. A number too
    // large for the field's own type comes back as an error.
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return error == std::errc() && end == cell.data() + cell.size() && !cell.empty();
}

bool permutationColumn(const CsvColumn& column) {
    // As a string_view, so that == compares the characters and not the addresses of two C strings.
    const std::string_view name = column.name;
    return name == kPermutationColumn || name == kPermutationCountColumn || name == kSeedColumn;
}

// A limit as the rules give it: the double, or the Real of the classic rules.
std::string limitCell(const StudyRow& row, const double limit) {
    return row.rules == RuleSet::classic ? realText(static_cast<Real>(limit)) : doubleText(limit);
}

// The cells of one line: a cell may be quoted ("" for a quote inside), as a
// spreadsheet or R's write.csv writes a table back. Nothing when a quote is
// not closed or text follows a closing quote.
std::optional<std::vector<std::string>> splitCells(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t i = 0;
    // Ends only from inside, after a cell that reaches the end of the line. A comma at the very
    // end therefore starts one more, empty cell: "a," gives two cells.
    for (;;) {
        std::string cell;
        // A quote opens a quoted cell only as the cell's first character; further on in an
        // unquoted cell it is kept as text.
        if (i < line.size() && line[i] == '"') {
            for (++i;; ++i) {
                // The caller has already cut the text at line breaks, so a quoted cell cannot run
                // on into the next line.
                if (i >= line.size()) return std::nullopt;
                if (line[i] == '"') {
                    // The cell "a""b" becomes a"b: one of the two inner quotes is kept as text,
                    // the other is stepped over.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        cell += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += line[i];
            }
            if (i < line.size() && line[i] != ',') return std::nullopt;
        } else {
            const std::size_t comma = std::min(line.find(',', i), line.size());
            cell = std::string(line.substr(i, comma - i));
            i = comma;
        }
        cells.push_back(std::move(cell));
        if (i >= line.size()) return cells;
        ++i;  // the comma
    }
}

}  // namespace

const std::vector<CsvColumn>& studyColumns() {
    // Built once and not changed afterwards, so pointers to its entries stay valid; readStudyCsv
    // holds such pointers. The order here is the order of the written columns, but a table read
    // back may have them in another, so a reader must not count on fields filled by another
    // reader.
    static const std::vector<CsvColumn> columns = {
        {"simulation", [](const StudyRow& r) { return std::to_string(r.simulation); },
         [](StudyRow& r, std::string_view c) { return parseCount(c, r.simulation); }, true},
        {"class", [](const StudyRow& r) { return std::to_string(r.classNumber); },
         [](StudyRow& r, std::string_view c) { return parseCount(c, r.classNumber); }, true},
        {"lower", [](const StudyRow& r) { return limitCell(r, r.lower); },
         [](StudyRow& r, std::string_view c) { return parseDouble(c, r.lower); }, true},
        {"upper", [](const StudyRow& r) { return limitCell(r, r.upper); },
         [](StudyRow& r, std::string_view c) { return parseDouble(c, r.upper); }, true},
        {"pairs", [](const StudyRow& r) { return std::to_string(r.pairs); },
         [](StudyRow& r, std::string_view c) { return parseCount(c, r.pairs); }, true},
        {"mean_distance", [](const StudyRow& r) { return optionalText(r.meanDistance); },
         [](StudyRow& r, std::string_view c) { return parseOptional(c, r.meanDistance); }, false},
        {"I", [](const StudyRow& r) { return optionalText(r.moran.i); },
         [](StudyRow& r, std::string_view c) { return parseOptional(c, r.moran.i); }, true},
        {"expected_I", [](const StudyRow& r) { return optionalText(r.moran.expected); },
         [](StudyRow& r, std::string_view c) { return parseOptional(c, r.moran.expected); }, true},
        {"sd", [](const StudyRow& r) { return optionalText(r.moran.sd); },
         [](StudyRow& r, std::string_view c) { return parseOptional(c, r.moran.sd); }, true},
        {"z", [](const StudyRow& r) { return optionalText(r.moran.z); },
         [](StudyRow& r, std::string_view c) { return parseOptional(c, r.moran.z); }, true},
        {"p_normal", [](const StudyRow& r) { return optionalText(r.moran.p); },
         [](StudyRow& r, std::string_view c) { return parseOptional(c, r.moran.p); }, true},
        {kPermutationColumn, [](const StudyRow& r) { return optionalText(r.permutationP); },
         [](StudyRow& r, std::string_view c) { return parseOptional(c, r.permutationP); }, false},
        {kPermutationCountColumn, [](const StudyRow& r) { return std::to_string(r.permutations); },
         [](StudyRow& r, std::string_view c) { return parseCount(c, r.permutations); }, false},
        {kSeedColumn, [](const StudyRow& r) { return std::to_string(r.seed); },
         [](StudyRow& r, std::string_view c) { return parseCount(c, r.seed); }, false},
        {"reason", [](const StudyRow& r) { return r.moran.reason; },
         [](StudyRow& r, std::string_view c) {
             r.moran.reason = std::string(c);
             return true;
         },
         false},
        {"alternative", [](const StudyRow& r) { return std::string(alternativeName(r.alternative)); },
         [](StudyRow& r, std::string_view c) {
             // An unknown name leaves the field alone and is reported as malformed. A table
             // without this column keeps the default of StudyRow.
             const std::optional<Alternative> a = alternativeNamed(c);
             if (a) r.alternative = *a;
             return a.has_value();
         },
         false},
        {"rules", [](const StudyRow& r) { return std::string(ruleSetName(r.rules)); },
         [](StudyRow& r, std::string_view c) {
             const bool known = c == ruleSetName(RuleSet::vardelm) || c == ruleSetName(RuleSet::classic);
             if (known) r.rules = c == ruleSetName(RuleSet::classic) ? RuleSet::classic : RuleSet::vardelm;
             return known;
         },
         false},
        {"species", [](const StudyRow& r) { return std::to_string(r.species); },
         [](StudyRow& r, std::string_view c) { return parseCount(c, r.species); }, false},
    };
    return columns;
}

std::string csvHeader(const bool permutations) {
    std::string line;
    for (const CsvColumn& column : studyColumns()) {
        if (!permutations && permutationColumn(column)) continue;
        if (!line.empty()) line += ',';
        line += column.name;
    }
    return line + '\n';
}

std::string csvLine(const StudyRow& row, const bool permutations) {
    std::string line;
    // A flag, where csvHeader tests the line itself: a cell may be empty text, so an empty line
    // does not prove that no cell was written.
    bool first = true;
    for (const CsvColumn& column : studyColumns()) {
        if (!permutations && permutationColumn(column)) continue;
        if (!first) line += ',';
        first = false;
        line += column.write(row);
    }
    return line + '\n';
}

std::vector<StudyRow> readStudyCsv(std::string_view text) {
    std::vector<StudyRow> rows;
    const std::vector<CsvColumn>& columns = studyColumns();
    // Entry k is the column of cell k, null for a name that is not in the list.
    std::vector<const CsvColumn*> byPosition;
    std::size_t lineNumber = 0;
    bool headerRead = false;
    // A UTF-8 byte order mark would otherwise count as part of the first column's name, which then
    // would not be recognised.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank lines are skipped, so that errors give the line as it stands in the
        // file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::optional<std::vector<std::string>> split = splitCells(line);
        if (!split) throw StudyError(StudyInputKind::table, "a quote is not closed, or text follows it", lineNumber);
        const std::vector<std::string>& cells = *split;
        if (!headerRead) {
            headerRead = true;
            for (const std::string& name : cells) {
                const CsvColumn* known = nullptr;
                for (const CsvColumn& column : columns)
                    if (name == column.name) known = &column;
                // Only known columns are refused when repeated, as two cells would fill the same
                // field; unknown names are null and may recur.
                if (known && std::find(byPosition.begin(), byPosition.end(), known) != byPosition.end())
                    throw StudyError(StudyInputKind::table,
                                     "the header names the column \"" + name + "\" twice", lineNumber);
                byPosition.push_back(known);
            }
            for (const CsvColumn& column : columns) {
                if (!column.required) continue;
                bool present = false;
                for (const CsvColumn* c : byPosition) present = present || c == &column;
                if (!present)
                    throw StudyError(StudyInputKind::table, std::string("no column \"") + column.name + "\"",
                                     lineNumber);
            }
            continue;
        }
        if (cells.size() != byPosition.size())
            throw StudyError(
                StudyInputKind::table,
                std::to_string(cells.size()) + " cells where the header has " + std::to_string(byPosition.size()),
                lineNumber);
        // A new row for each line, so a field whose column the table lacks keeps its default and
        // not the value of the line before.
        StudyRow row;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const CsvColumn* column = byPosition[k];
            if (column && !column->read(row, cells[k]))
                throw StudyError(StudyInputKind::table,
                                 "column " + std::to_string(k + 1) + " (\"" + std::string(column->name) +
                                     "\"): " + shownText(cells[k]) + " is not a valid value",
                                 lineNumber);
        }
        rows.push_back(std::move(row));
    }
    // A text of nothing but blank lines ends up here too.
    if (!headerRead) throw StudyError(StudyInputKind::table, "empty file, no header");
    if (rows.empty()) throw StudyError(StudyInputKind::table, "holds no simulation, only its header");
    return rows;
}

}  // namespace vardelm
