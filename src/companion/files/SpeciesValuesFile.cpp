#include "companion/files/SpeciesValuesFile.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "companion/files/SpeciesNames.h"
#include "text/NumberSyntax.h"
#include "text/ShownText.h"

namespace vardelm {

namespace {

struct Field {
    std::string text;
    std::size_t column = 0;  // counted from 1
};

struct Line {
    std::vector<Field> fields;
    std::size_t number = 0;  // counted from 1
};

bool isBlank(const char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(const char c) { return c == '\n' || c == '\r'; }

// The separator of the table: of comma, tab and semicolon the commonest
// outside quotes in the first line that holds anything, 0 (blanks) when it
// holds none of them.
char separatorOf(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (isBlank(text[start]) || isLineEnd(text[start]))) ++start;
    std::size_t counts[3] = {0, 0, 0};
    const char separators[3] = {',', '\t', ';'};
    bool quoted = false;
    for (std::size_t i = start; i < text.size() && (quoted || !isLineEnd(text[i])); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (quoted) continue;
        for (int k = 0; k < 3; ++k) counts[k] += text[i] == separators[k];
    }
    const std::size_t* most = std::max_element(counts, counts + 3);
    return *most == 0 ? '\0' : separators[most - counts];
}

class TableReader {
  public:
    TableReader(std::string_view text, const std::string& source) : text_(text), source_(source) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
        const std::size_t nul = text_.find('\0');
        if (nul != std::string_view::npos) {
            const std::string_view before = text_.substr(0, nul);
            const std::size_t lineStart = before.find_last_of("\r\n");
            const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
            throw SpeciesValuesError(
                source_ + ":" + std::to_string(line) + ": character " +
                std::to_string(nul - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1) +
                " is a NUL byte, which no text holds");
        }
        separator_ = separatorOf(text_);
    }

    std::vector<Line> lines() {
        std::vector<Line> lines;
        while (i_ < text_.size()) lines.push_back(line());
        while (!lines.empty() && lines.back().fields.empty()) lines.pop_back();
        return lines;
    }

  private:
    bool at(const char c) const { return i_ < text_.size() && text_[i_] == c; }
    bool atSeparator() const { return separator_ != '\0' && at(separator_); }
    bool atBlank() const { return i_ < text_.size() && isBlank(text_[i_]) && text_[i_] != separator_; }
    bool atFieldEnd() const {
        return i_ >= text_.size() || isLineEnd(text_[i_]) || atSeparator() || (separator_ == '\0' && atBlank());
    }
    void skipBlanks() {
        while (atBlank()) ++i_;
    }
    std::string where() const { return source_ + ":" + std::to_string(lineNumber_) + ": "; }

    Field field(const std::size_t column) {
        Field field{{}, column};
        if (at('"')) {
            const std::size_t opened = lineNumber_;
            ++i_;
            for (;;) {
                if (i_ >= text_.size())
                    throw SpeciesValuesError(source_ + ":" + std::to_string(opened) + ": column " +
                                             std::to_string(column) + ": a quote is not closed");
                const char c = text_[i_++];
                if (c == '"') {
                    if (!at('"')) break;
                    ++i_;
                } else if (c == '\n' || (c == '\r' && !at('\n'))) {
                    ++lineNumber_;
                }
                field.text += c;
            }
            if (separator_ != '\0') skipBlanks();
            if (!atFieldEnd())
                throw SpeciesValuesError(where() + "column " + std::to_string(column) +
                                         ": text after the closing quote of " + shownText(field.text));
            return field;
        }
        const std::size_t start = i_;
        while (!atFieldEnd()) ++i_;
        std::string_view text = text_.substr(start, i_ - start);
        while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
        field.text = std::string(text);
        return field;
    }

    Line line() {
        Line line{{}, lineNumber_};
        skipBlanks();
        if (i_ < text_.size() && !isLineEnd(text_[i_])) {
            for (;;) {
                line.fields.push_back(field(line.fields.size() + 1));
                if (separator_ == '\0') {
                    skipBlanks();
                    if (i_ >= text_.size() || isLineEnd(text_[i_])) break;
                } else {
                    if (!atSeparator()) break;
                    ++i_;
                    skipBlanks();
                }
            }
        }
        lineEnd();
        return line;
    }

    void lineEnd() {
        if (i_ >= text_.size()) return;
        if (text_[i_] == '\r') {
            ++i_;
            if (at('\n')) ++i_;
        } else if (text_[i_] == '\n') {
            ++i_;
        }
        ++lineNumber_;
    }

    std::string_view text_;
    const std::string& source_;
    char separator_ = ',';
    std::size_t i_ = 0;
    std::size_t lineNumber_ = 1;
};

bool isNumber(const std::string& text) {
    double value;
    return readDecimal(text, value) == DecimalReading::number;
}

std::string lineWhere(const std::string& source, const Line& line) {
    return source + ":" + std::to_string(line.number) + ": ";
}

std::string valueCount(const std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

// Where a table holds its species, its labels and its header.
struct Layout {
    bool speciesInRows = false;
    bool labels = false;  // the first field of each line is a label, not a value
    bool header = true;   // the first line names columns
};

// True when `names` are among the candidate species, each once.
bool areSpecies(const std::vector<std::string>& names, const std::vector<std::string>& candidates) {
    std::unordered_set<std::string> keys;
    for (const std::string& s : candidates) keys.insert(speciesKey(s));
    std::unordered_set<std::string> seen;
    for (const std::string& name : names)
        if (!keys.contains(speciesKey(name)) || !seen.insert(speciesKey(name)).second) return false;
    return !names.empty();
}

std::vector<std::string> firstFields(const std::vector<Line>& lines, const std::size_t from) {
    std::vector<std::string> names;
    for (std::size_t k = from; k < lines.size(); ++k)
        names.push_back(lines[k].fields.empty() ? std::string() : lines[k].fields[0].text);
    return names;
}

Layout layoutOf(const std::vector<Line>& lines, const SpeciesLayout asked, const std::vector<std::string>& candidates) {
    const Line& first = lines[0];
    const bool emptyCorner = first.fields[0].text.empty();
    const bool shortHeader = lines.size() > 1 && lines[1].fields.size() == first.fields.size() + 1;
    bool labelColumn = emptyCorner || shortHeader;
    if (!labelColumn && lines.size() > 1) {
        // A first column that holds no number under a header cell that is
        // no species labels the lines.
        labelColumn = true;
        for (std::size_t k = 1; k < lines.size() && labelColumn; ++k)
            labelColumn = !lines[k].fields.empty() && !isNumber(lines[k].fields[0].text);
        if (labelColumn && areSpecies({first.fields[0].text}, candidates)) labelColumn = false;
    }
    if (asked == SpeciesLayout::columns) return {false, emptyCorner || shortHeader, true};
    // Species in rows, with or without a header line: without one, the first
    // line is a species and its values.
    bool fromFirstLine = true;
    for (std::size_t c = 1; c < first.fields.size() && fromFirstLine; ++c)
        fromFirstLine = isNumber(first.fields[c].text);
    const bool headerless = fromFirstLine && first.fields.size() > 1 && !emptyCorner && !shortHeader &&
                            areSpecies(firstFields(lines, 0), candidates);
    if (asked == SpeciesLayout::rows) return {true, true, !headerless};
    if (headerless) return {true, true, false};
    if (labelColumn && areSpecies(firstFields(lines, 1), candidates)) return {true, true, true};
    return {false, labelColumn, true};
}

}  // namespace

bool startsWithSpeciesHeader(const std::string& text) {
    try {
        const std::vector<Line> lines = TableReader(text, "").lines();
        if (lines.empty()) return false;
        for (const Field& field : lines[0].fields)
            if (!isNumber(field.text)) return true;
        return false;
    } catch (const SpeciesValuesError&) {
        return true;
    }
}

SpeciesValues parseSpeciesValues(const std::string& text, const std::string& source, const SpeciesLayout asked,
                                 const std::vector<std::string>& candidates) {
    std::vector<Line> lines = TableReader(text, source).lines();
    std::size_t start = 0;
    while (start < lines.size() && lines[start].fields.empty()) ++start;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(start));
    if (lines.empty())
        throw SpeciesValuesError(source + ": is empty; its first line names the species, or its first column does");
    for (const Line& line : lines)
        if (line.fields.empty())
            throw SpeciesValuesError(lineWhere(source, line) + "is empty; every line of the table holds values");
    const Layout layout = layoutOf(lines, asked, candidates);
    const std::size_t firstData = layout.header ? 1 : 0;
    if (firstData >= lines.size())
        throw SpeciesValuesError(source + (layout.speciesInRows
                                               ? ": names no species in its first column, only its header"
                                               : ": holds no simulation, only the names of the species"));
    const std::size_t skip = layout.labels ? 1 : 0;

    // The names of the species and where each one's values stand.
    std::vector<std::string> names;
    std::string namesWhat;
    if (layout.speciesInRows) {
        namesWhat = source + "'s first column";
        for (std::size_t k = firstData; k < lines.size(); ++k) names.push_back(lines[k].fields[0].text);
    } else {
        namesWhat = source + "'s header";
        const Line& header = lines[0];
        const bool cornerCell =
            layout.labels && !(lines.size() > 1 && lines[1].fields.size() == header.fields.size() + 1);
        for (std::size_t c = cornerCell ? 1 : 0; c < header.fields.size(); ++c) {
            if (header.fields[c].text.empty())
                throw SpeciesValuesError(lineWhere(source, header) + "column " +
                                         std::to_string(header.fields[c].column) +
                                         " of the header has no species name");
            names.push_back(header.fields[c].text);
        }
    }
    if (names.empty())
        throw SpeciesValuesError(lineWhere(source, lines[0]) +
                                 "names no species: its only column is a first column of labels");
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k].empty())
            throw SpeciesValuesError(lineWhere(source, lines[firstData + k]) + "column 1 has no species name");
    SpeciesValues data;
    try {
        requireDistinctNames(names, namesWhat);
    } catch (const SpeciesNameError& error) {
        throw SpeciesValuesError(error.what());
    }
    if (!layout.speciesInRows && layout.labels && asked == SpeciesLayout::fromFile)
        data.hint =
            " (its first column does not name the species: with a first column of names, every one of them is "
            "a species)";

    // Every line of values holds as many fields as the first one.
    const std::size_t width = layout.speciesInRows ? lines[firstData].fields.size() : skip + names.size();
    for (std::size_t k = firstData; k < lines.size(); ++k) {
        const Line& line = lines[k];
        if (line.fields.size() == width) continue;
        const std::size_t held = line.fields.size() - std::min(skip, line.fields.size());
        throw SpeciesValuesError(
            lineWhere(source, line) + "holds " + valueCount(held) + ", where " +
            (layout.speciesInRows
                 ? "line " + std::to_string(lines[firstData].number) + " holds " + valueCount(width - skip)
                 : "the header names " + std::to_string(names.size()) + " species"));
    }
    data.simulations = layout.speciesInRows ? width - skip : lines.size() - firstData;
    if (data.simulations == 0)
        throw SpeciesValuesError(source + ": holds no simulation, only the names of the species");
    const std::size_t n = names.size();
    data.values.resize(data.simulations * n);
    for (std::size_t k = firstData; k < lines.size(); ++k) {
        const Line& line = lines[k];
        for (std::size_t c = skip; c < line.fields.size(); ++c) {
            const std::size_t name = layout.speciesInRows ? k - firstData : c - skip;
            const std::size_t simulation = layout.speciesInRows ? c - skip : k - firstData;
            const Field& field = line.fields[c];
            double value = 0;
            const DecimalReading reading = readDecimal(field.text, value);
            if (reading != DecimalReading::number)
                throw SpeciesValuesError(lineWhere(source, line) + "column " + std::to_string(field.column) +
                                         ", the value of species \"" + names[name] + "\", " + shownText(field.text) +
                                         ", " + decimalProblem(reading, field.text));
            data.values[simulation * n + name] = value;
        }
    }
    data.species = std::move(names);
    data.namesWhat = namesWhat;
    return data;
}

std::vector<double> valuesInSpeciesOrder(const SpeciesValues& data, const std::vector<std::string>& species,
                                         const std::string& speciesWhat) {
    std::vector<std::size_t> column;
    try {
        column = matchSpecies(species, data.species, speciesWhat, data.namesWhat);
    } catch (const SpeciesNameError& error) {
        throw SpeciesValuesError(error.what() + data.hint);
    }
    const std::size_t n = data.species.size();
    std::vector<double> values;
    values.reserve(data.simulations * n);
    for (std::size_t s = 0; s < data.simulations; ++s)
        for (const std::size_t c : column) values.push_back(data.values[s * n + c]);
    return values;
}

}  // namespace vardelm
