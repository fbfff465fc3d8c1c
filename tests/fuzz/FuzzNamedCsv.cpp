// The table of values that names its species on arbitrary bytes: it is
// refused with a message naming the file, or read into values that are
// finite and zero or normal, one for every species and simulation. A table
// of plain comma-separated fields (no quotes, one header line, species in
// columns) is also split independently and its values read by strtod of the
// C locale, which must give the same doubles. Read in small windows by
// several threads, every table gives what it gives read whole.

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "companion/files/ParallelPieces.h"
#include "companion/files/SpeciesValuesFile.h"

using namespace vardelm;

namespace {

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::vector<std::string> split(std::string_view line, const char separator) {
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t at = line.find(separator);
        fields.push_back(trimmed(line.substr(0, at)));
        if (at == std::string_view::npos) return fields;
        line.remove_prefix(at + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool localeSet = std::setlocale(LC_ALL, "C") != nullptr;
    (void)localeSet;
    static const std::vector<std::string> candidates = {"A", "B", "C", "D", "t1", "t2"};
    FuzzBytes bytes{data, size};
    const std::uint8_t choice = bytes.byte();
    const SpeciesLayout layout = choice % 3 == 0   ? SpeciesLayout::fromFile
                                 : choice % 3 == 1 ? SpeciesLayout::rows
                                                   : SpeciesLayout::columns;
    const std::string text(bytes.rest());
    // Read in small windows by two threads, the table gives what it gives
    // read whole.
    const TableReading windows{threadsOfTheirOwn(2), std::size_t{1} + choice / 3 % 16, 1};
    std::string inWindows;
    try {
        const SpeciesTable pieces =
            speciesTableOf(outlineTable(inputTextOf(text), "f", windows), "f", layout, candidates, windows);
        const auto values = speciesTableValues(pieces, pieces.shape.species, "the species");
        inWindows.assign(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
    } catch (const SpeciesValuesError& error) {
        inWindows = error.what();
    }
    SpeciesValues table;
    try {
        table = parseSpeciesValues(text, "f", layout, candidates);
    } catch (const SpeciesValuesError& error) {
        check(std::string(error.what()).rfind("f", 0) == 0, "a refusal that does not name the file", error.what());
        check(inWindows == error.what(), "a refusal in windows differs", printable(inWindows));
        return 0;
    }
    check(table.simulations > 0 && !table.species.empty(), "a table without values accepted");
    check(table.values.size() == table.simulations * table.species.size(), "values missing");
    for (const double v : table.values)
        check(std::isfinite(v) && (v == 0 || std::fabs(v) >= DBL_MIN), "a value out of range accepted");
    try {
        const std::vector<double> ordered = valuesInSpeciesOrder(table, table.species, "the species");
        check(ordered == table.values, "the table's own order changes the values");
        check(inWindows.size() == ordered.size() * sizeof(double) &&
                  std::memcmp(inWindows.data(), ordered.data(), inWindows.size()) == 0,
              "values read in windows differ");
    } catch (const SpeciesValuesError& error) {
        // Two names may be one species (an underscore for a blank).
        check(inWindows == error.what(), "a refusal in windows differs", printable(inWindows));
    }

    // The simple form, split here.
    if (layout != SpeciesLayout::columns || text.find_first_of("\"\r\t;") != std::string::npos ||
        text.find('\n') == std::string::npos || text.rfind("\xEF\xBB\xBF", 0) == 0)
        return 0;
    std::vector<std::vector<std::string>> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string line = trimmed(rest.substr(0, end));
        if (!line.empty()) lines.push_back(split(line, ','));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines[0].size() != lines[1].size() || lines[0].front().empty()) return 0;
    if (lines[0].size() < 2 || text.find(",") == std::string::npos) return 0;
    check(table.species == lines[0], "the header read otherwise");
    const std::size_t n = lines[0].size();
    for (std::size_t s = 0; s + 1 < lines.size(); ++s) {
        for (std::size_t c = 0; c < n; ++c) {
            const std::string& field = lines[s + 1][c];
            char* stop = nullptr;
            const double value = std::strtod(field.c_str(), &stop);
            check(stop == field.c_str() + field.size(), "a value that strtod does not read whole", printable(field));
            check(std::memcmp(&value, &table.values[s * n + c], sizeof value) == 0, "a value differs from strtod's",
                  printable(field));
        }
    }
    return 0;
}
