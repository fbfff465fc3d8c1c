/*
 * Builds the whole matrix text in one string, cell by cell through shortestDecimal.
 */
#include "classic/output/DistanceMatrixText.h"

#include <charconv>

namespace vardelm {

std::string shortestDecimal(const double value) {
    char digits[32];
    // No double needs more than 24 characters in this form, as -2.2250738585072014e-308 does, so
    // 32 hold it.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

std::string distanceMatrixText(const std::size_t species, const std::vector<double>& values) {
    std::string text;
    text.reserve(species * species * 8);
    for (std::size_t a = 0; a < species; ++a) {
        for (std::size_t b = 0; b < species; ++b) {
            // Blanks stand between cells only, never before a line end.
            if (b > 0) text += ' ';
            text += shortestDecimal(values[a * species + b]);
        }
        text += '\n';
    }
    return text;
}

}  // namespace vardelm
