#include "companion/tree/NewickWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace vardelm {

namespace {

bool isDigit(const char c) { return c >= '0' && c <= '9'; }

// A decimal number: an optional sign, digits with at most one point among
// them (at least one digit), and an optional exponent.
bool isDecimal(const std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

// The lengths that files mostly hold, unsigned digits with a point and no
// exponent, of at most 15 significant digits and 22 after the point: their
// digits and the power of ten are both exact in a double, so the one
// division gives the correctly rounded value, as a full conversion would.
bool shortDecimal(const std::string_view text, double& value) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t digits = 0;
    std::size_t significant = 0;
    std::size_t afterPoint = 0;
    bool point = false;
    bool any = false;
    for (const char c : text) {
        if (isDigit(c)) {
            any = true;
            if (significant > 0 || c != '0') ++significant;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (point) ++afterPoint;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!any || significant > 15 || afterPoint > 22) return false;
    value = static_cast<double>(digits) / kPowers[afterPoint];
    return true;
}

}  // namespace

std::string unquotedName(const std::string_view raw) {
    if (std::none_of(raw.begin(), raw.end(), [](char c) { return c == '_' || isNewickBlank(c); }))
        return std::string(raw);
    std::string name;
    bool blankPending = false;
    for (const char c : raw) {
        if (isNewickBlank(c)) {
            blankPending = !name.empty();
            continue;
        }
        if (blankPending) name += ' ';
        blankPending = false;
        name += c == '_' ? ' ' : c;
    }
    return name;
}

LengthFault readBranchLength(const std::string_view token, double& value) {
    if (token.empty()) return LengthFault::missing;
    if (shortDecimal(token, value)) return LengthFault::none;
    if (!isDecimal(token)) return LengthFault::notANumber;
    const std::string_view digits = token.front() == '+' ? token.substr(1) : token;
    value = 0.0;
    const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is refused below.
        long double wide = 0.0L;
        std::from_chars(digits.data(), digits.data() + digits.size(), wide);
        value = std::fabs(wide) > 1.0L ? HUGE_VAL : 0.0;
    }
    if (!std::isfinite(value)) return LengthFault::tooLarge;
    if (value < 0) return LengthFault::negative;
    if (value == 0) value = 0.0;
    return LengthFault::none;
}

}  // namespace vardelm
