#include "companion/files/SpeciesValuesFile.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "companion/files/SpeciesNames.h"

namespace vardelm {

namespace {

struct Line {
    std::vector<std::string> fields;
    std::size_t number;  // counted from 1
};

// Splits the text into lines of fields; a quoted field may span line ends.
std::vector<Line> splitCsv(const std::string& text, const std::string& source) {
    std::vector<Line> lines;
    std::size_t lineNumber = 1;
    std::size_t i = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i < text.size()) {
        Line line{{}, lineNumber};
        std::string field;
        bool ended = false;
        while (!ended) {
            if (i < text.size() && text[i] == '"' && field.find_first_not_of(" \t") == std::string::npos) {
                field.clear();
                ++i;
                for (;;) {
                    if (i >= text.size())
                        throw SpeciesValuesError(source + ":" + std::to_string(line.number) +
                                                 ": a quote is not closed");
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n') ++lineNumber;
                    field += text[i++];
                }
                while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            }
            while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') field += text[i++];
            line.fields.push_back(field);
            field.clear();
            if (i >= text.size()) {
                ended = true;
            } else if (text[i] == ',') {
                ++i;
            } else {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                ++i;
                ++lineNumber;
                ended = true;
            }
        }
        lines.push_back(std::move(line));
    }
    while (!lines.empty() && lines.back().fields.size() == 1 &&
           lines.back().fields[0].find_first_not_of(" \t") == std::string::npos)
        lines.pop_back();
    return lines;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool parseDecimal(std::string_view text, double& value) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

bool startsWithSpeciesHeader(const std::string& text) {
    std::string_view first(text);
    if (first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
    const auto start = first.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    first = first.substr(start);
    first = first.substr(0, first.find_first_of(", \t\r\n"));
    double value;
    return !first.empty() && !parseDecimal(first, value);
}

SpeciesValues parseSpeciesValues(const std::string& text, const std::string& source) {
    const std::vector<Line> lines = splitCsv(text, source);
    if (lines.empty()) throw SpeciesValuesError(source + ": is empty; the first line names the species");
    SpeciesValues data;
    for (std::size_t c = 0; c < lines[0].fields.size(); ++c) {
        const std::string name(trimmed(lines[0].fields[c]));
        if (name.empty())
            throw SpeciesValuesError(source + ":" + std::to_string(lines[0].number) + ": column " +
                                     std::to_string(c + 1) + " of the header has no species name");
        data.species.push_back(name);
    }
    try {
        requireDistinctNames(data.species, source + "'s header");
    } catch (const SpeciesNameError& error) {
        throw SpeciesValuesError(error.what());
    }
    const std::size_t n = data.species.size();
    for (std::size_t r = 1; r < lines.size(); ++r) {
        const Line& line = lines[r];
        const std::string where = source + ":" + std::to_string(line.number) + ": ";
        if (line.fields.size() != n)
            throw SpeciesValuesError(where + "holds " + std::to_string(line.fields.size()) +
                                     (line.fields.size() == 1 ? " value" : " values") + ", the header names " +
                                     std::to_string(n) + " species");
        for (std::size_t c = 0; c < n; ++c) {
            double value;
            if (!parseDecimal(line.fields[c], value))
                throw SpeciesValuesError(where + "the value of species \"" + data.species[c] + "\", \"" +
                                         line.fields[c] + "\", is no number");
            data.values.push_back(value);
        }
    }
    data.simulations = lines.size() - 1;
    return data;
}

std::vector<double> valuesInSpeciesOrder(const SpeciesValues& data, const std::vector<std::string>& species,
                                         const std::string& speciesWhat, const std::string& source) {
    std::vector<std::size_t> column;
    try {
        column = matchSpecies(species, data.species, speciesWhat, source + "'s header");
    } catch (const SpeciesNameError& error) {
        throw SpeciesValuesError(error.what());
    }
    const std::size_t n = data.species.size();
    std::vector<double> values;
    values.reserve(data.simulations * n);
    for (std::size_t s = 0; s < data.simulations; ++s)
        for (const std::size_t c : column) values.push_back(data.values[s * n + c]);
    return values;
}

}  // namespace vardelm
