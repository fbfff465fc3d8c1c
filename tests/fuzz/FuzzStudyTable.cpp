// The results table that summary reads, on arbitrary bytes: it is refused
// with a line (or none, for the whole file), or read into rows whose counts
// are what the header's columns give; a table without quotes is split
// independently and its I column read by strtod of the C locale, which must
// give the same doubles. The rows, cut into two tables, are merged or
// refused as tables of one study, never anything else.

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "companion/study/StudyCsv.h"
#include "companion/study/StudyError.h"
#include "companion/study/StudyTables.h"

using namespace vardelm;

namespace {

std::vector<std::string> split(std::string_view line) {
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t at = line.find(',');
        fields.emplace_back(line.substr(0, at));
        if (at == std::string_view::npos) return fields;
        line.remove_prefix(at + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool localeSet = std::setlocale(LC_ALL, "C") != nullptr;
    (void)localeSet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<StudyRow> rows;
    try {
        rows = readStudyCsv(text);
    } catch (const StudyError& error) {
        check(error.input == StudyInputKind::table, "a table's problem of another kind", error.what());
        return 0;
    }
    check(!rows.empty(), "a table without rows accepted");
    const std::size_t half = rows.size() / 2;
    try {
        const std::vector<StudyRow> merged = rowsOfOneStudy(
            {{"a", std::vector<StudyRow>(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(half))},
             {"b", std::vector<StudyRow>(rows.begin() + static_cast<std::ptrdiff_t>(half), rows.end())}});
        check(half > 0 && merged.size() == rows.size(), "rows lost in the merge");
    } catch (const StudyError& error) {
        check(error.input == StudyInputKind::results, "a merge's problem of another kind", error.what());
    }

    if (text.find_first_of("\"\r") != std::string::npos || text.rfind("\xEF\xBB\xBF", 0) == 0) return 0;
    std::vector<std::vector<std::string>> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (!line.empty()) lines.push_back(split(line));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    check(lines.size() == rows.size() + 1, "rows and lines differ in number");
    std::size_t column = 0;
    while (column < lines[0].size() && lines[0][column] != "I") ++column;
    check(column < lines[0].size(), "a table without its column I accepted");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& cell = lines[r + 1][column];
        check(cell.empty() == !rows[r].moran.i.has_value(), "an empty I read otherwise", printable(cell));
        if (cell.empty()) continue;
        char* stop = nullptr;
        const double value = std::strtod(cell.c_str(), &stop);
        check(stop == cell.c_str() + cell.size() && std::memcmp(&value, &*rows[r].moran.i, sizeof value) == 0,
              "I differs from strtod's", printable(cell));
    }
    return 0;
}
