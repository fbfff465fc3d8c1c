#include "companion/study/StudyCsv.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "companion/study/NumberText.h"

namespace vardelm {

namespace {

std::string optionalText(const std::optional<double>& value) { return value ? doubleText(*value) : std::string(); }

bool parseDouble(std::string_view cell, double& value) {
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return error == std::errc() && end == cell.data() + cell.size() && std::isfinite(value);
}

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

bool parseCount(std::string_view cell, std::size_t& value) {
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return error == std::errc() && end == cell.data() + cell.size() && !cell.empty();
}

// A limit as the rules give it: the double, or the Real of the classic rules.
std::string limitCell(const StudyRow& row, const double limit) {
    return row.rules == RuleSet::classic ? realText(static_cast<Real>(limit)) : doubleText(limit);
}

std::vector<std::string_view> splitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            cells.push_back(line.substr(start));
            return cells;
        }
        cells.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace

const std::vector<CsvColumn>& studyColumns() {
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
        {"reason", [](const StudyRow& r) { return r.moran.reason; },
         [](StudyRow& r, std::string_view c) {
             r.moran.reason = std::string(c);
             return true;
         },
         false},
        {"alternative", [](const StudyRow& r) { return std::string(alternativeName(r.alternative)); },
         [](StudyRow& r, std::string_view c) {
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
    };
    return columns;
}

std::string csvHeader(const bool permutations) {
    std::string line;
    for (const CsvColumn& column : studyColumns()) {
        if (!permutations && std::string_view(column.name) == kPermutationColumn) continue;
        if (!line.empty()) line += ',';
        line += column.name;
    }
    return line + '\n';
}

std::string csvLine(const StudyRow& row, const bool permutations) {
    std::string line;
    bool first = true;
    for (const CsvColumn& column : studyColumns()) {
        if (!permutations && std::string_view(column.name) == kPermutationColumn) continue;
        if (!first) line += ',';
        first = false;
        line += column.write(row);
    }
    return line + '\n';
}

std::vector<StudyRow> readStudyCsv(std::string_view text) {
    std::vector<StudyRow> rows;
    const std::vector<CsvColumn>& columns = studyColumns();
    std::vector<const CsvColumn*> byPosition;
    std::size_t lineNumber = 0;
    bool headerRead = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::vector<std::string_view> cells = splitCells(line);
        if (!headerRead) {
            headerRead = true;
            for (const std::string_view name : cells) {
                const CsvColumn* known = nullptr;
                for (const CsvColumn& column : columns)
                    if (name == column.name) known = &column;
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
        StudyRow row;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const CsvColumn* column = byPosition[k];
            if (column && !column->read(row, cells[k]))
                throw StudyError(StudyInputKind::table,
                                 std::string("column \"") + column->name + "\": \"" + std::string(cells[k]) +
                                     "\" is not a valid value",
                                 lineNumber);
        }
        rows.push_back(std::move(row));
    }
    if (!headerRead) throw StudyError(StudyInputKind::table, "empty file, no header");
    return rows;
}

}  // namespace vardelm
