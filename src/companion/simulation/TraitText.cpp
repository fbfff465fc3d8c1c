/*
 * Builds the text of simulated traits by appending to a string the caller owns, so many rows can
 * gather in one buffer. Rows by simulation share one routine and differ in separator and exponent
 * letter, while the transposed form picks its values out of the same kind of array by stride. Each
 * number goes through one conversion and each name through one quoting step.
 */
#include "companion/simulation/TraitText.h"

#include <charconv>

namespace vardelm {

namespace {

// The longest shortest form of a double, "-2.2250738585072014e-308", fits.
constexpr std::size_t kNumberRoom = 32;

void appendNumber(std::string& text, const double value, const bool capitalExponent) {
    char buffer[kNumberRoom];
    // Without a precision argument to_chars writes the shortest form that reads back exactly; it
    // adds no terminating zero, hence the end pointer.
    char* const end = std::to_chars(buffer, buffer + kNumberRoom, value).ptr;
    if (capitalExponent)
        for (char* c = buffer; c != end; ++c)
            if (*c == 'e') *c = 'E';
    text.append(buffer, end);
}

void appendRow(std::string& text, const std::span<const double> values, const char separator,
               const bool capitalExponent) {
    text.reserve(text.size() + values.size() * 24 + 1);
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k > 0) text += separator;
        appendNumber(text, values[k], capitalExponent);
    }
    text += '\n';
}

}  // namespace

std::string quotedField(const std::string& name) {
    std::string field = "\"";
    for (const char c : name) {
        // The name a"b becomes "a""b".
        if (c == '"') field += '"';
        field += c;
    }
    return field + "\"";
}

std::string speciesHeader(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k) text += (k ? "," : "") + quotedField(names[k]);
    return text + "\n";
}

void appendCsvRow(std::string& text, const std::span<const double> values) { appendRow(text, values, ',', false); }

void appendClassicRow(std::string& text, const std::span<const double> values) { appendRow(text, values, ' ', true); }

std::string simulationsHeader(const std::size_t firstSimulation, const std::size_t count) {
    std::string text = "\"\"";
    for (std::size_t k = 0; k < count; ++k) text += ",\"V" + std::to_string(firstSimulation + k) + "\"";
    return text + "\n";
}

void appendSpeciesRow(std::string& text, const std::string& name, const std::span<const double> values,
                      const std::size_t stride, const std::size_t species, const std::size_t count) {
    text += quotedField(name);
    for (std::size_t k = 0; k < count; ++k) {
        text += ',';
        // With stride 3 and species 1, simulations 0, 1 and 2 are read at 1, 4 and 7.
        appendNumber(text, values[k * stride + species], false);
    }
    text += '\n';
}

}  // namespace vardelm
