/*
 * Builds the two pieces of a message about a refused input value: the text itself, quoted,
 * printable and cut to a fixed length, and a phrase chosen by its DecimalReading.
 */
#include "text/ShownText.h"

#include <cstdio>

namespace vardelm {

namespace {

// Characters shown of a longer text.
constexpr std::size_t kShownCharacters = 40;

}  // namespace

std::string shownText(const std::string_view text, std::size_t length) {
    if (length == 0) length = text.size();
    std::string shown = "\"";
    for (std::size_t i = 0; i < text.size() && i < kShownCharacters; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            // Backslash, x, two digits and the NUL fill five of the eight bytes; the unsigned c
            // keeps byte E9 from printing as FFFFFFE9.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    // Bytes count here, not escapes: with length 300 and only 40 bytes at hand, the text is still
    // marked as cut.
    if (length > kShownCharacters)
        shown += "...\" (" + std::to_string(length) + " characters)";
    else
        shown += "\"";
    return shown;
}

std::string decimalProblem(const DecimalReading reading, const std::string_view text) {
    switch (reading) {
        case DecimalReading::number: break;
        case DecimalReading::noNumber:
            if (text.find(',') != std::string_view::npos)
                return "is not a number (a decimal point, not a comma, marks the fraction)";
            break;
        case DecimalReading::tooLarge: return "is beyond the range of doubles (magnitudes up to 1.8e308)";
        case DecimalReading::tooSmall:
            return "is too close to 0 for a double (nonzero magnitudes from 2.2e-308 on); write 0 for zero";
    }
    return "is not a number";
}

}  // namespace vardelm
