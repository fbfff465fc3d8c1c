// The number syntax shared by typed number replies and the input files.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/Arithmetic.h"
#include "core/RunError.h"

namespace vardelm {

struct NumberScan {
    double value;        // the double, before rounding to Real
    std::size_t end;     // position just after the number and its type mark
    unsigned char next;  // next character from `end` on, blanks/tabs/LFs skipped; 0 at the end
};

// Reads one number from `text` starting at `start`. The text ends at its last
// character or its first NUL. Fails with 6 (beyond the double range, or a
// "&H"/"&O" form beyond 32 bits) or 13 (a "%" or "&" type mark that does not
// suit the number).
NumberScan scanNumber(std::string_view text, std::size_t start = 0);

// The common short form read without the general scan: an optional sign and
// digits with at most one point among them, at most 15 significant digits and
// 22 after the point. From the start of [text, end), returns where the
// characters of that form stop (`end`, or the first character that does not
// continue it), with the double that scanNumber gives for the text up to
// there; nullptr when those characters exceed the form's limits.
inline const char* scanShortForm(const char* text, const char* end, double& value);

// True, with the double that scanNumber gives, when the whole text (of at
// most 255 characters) has the short form; false for any other text, to be
// read by scanNumber.
bool scanShortNumber(std::string_view text, double& value);

// How a whole text reads by the companion's rule for numbers: a decimal
// number of the C locale, an optional sign, digits with at most one point
// among them (at least one digit), and an optional exponent ("e" or "E", an
// optional sign, digits); nothing else, not even a blank. The value is the
// nearest double. A number whose nearest double is infinite, or is zero or
// subnormal while the text is not zero, is refused as too large or too
// small rather than read as a value the text does not say.
enum class DecimalReading { number, noNumber, tooLarge, tooSmall };

DecimalReading readDecimal(std::string_view text, double& value);

// Rounds the double of a scan to Real, ties to even; failure 6 beyond the
// Real range, silent underflow to subnormal or (signed) zero.
inline Real toReal(double value);

// scanShortForm and toReal are defined here, inline: reading the input files
// calls them for every value.

namespace detail {

// The value of eight digits, one a byte (0 to 9), the first lowest; zeros below fewer digits lead.
inline std::uint64_t valueOfEightDigits(std::uint64_t x) {
    x = x * 10 + (x >> 8);  // pairs, then fours, then all eight
    return (((x & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((x >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
           32;
}

// Adds the digits from `text` on to `mantissa` (which wraps beyond 19 of them); returns where they stop.
inline const char* addDigitsOneByOne(const char* text, const char* const end, std::uint64_t& mantissa) {
    for (; text != end && static_cast<unsigned char>(*text - '0') <= 9; ++text)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*text - '0');
    return text;
}

// The same, faster for runs of more than two digits.
inline const char* addDigits(const char* text, const char* const end, std::uint64_t& mantissa) {
    if constexpr (std::endian::native == std::endian::little) {
        // A run of fewer than eight digits at once: the eight characters
        // from `text` on, the first in the lowest byte, with a digit's value
        // in each digit byte and the top bit set in each other byte.
        if (end - text >= 8) {
            static constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
            std::uint64_t digits;
            std::memcpy(&digits, text, 8);
            digits ^= 0x3030303030303030u;
            const std::uint64_t others =
                (((digits & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | digits) & 0x8080808080808080u;
            if (others != 0) {
                const int count = std::countr_zero(others) / 8;
                if (count == 0) return text;
                mantissa = mantissa * kPowers[count] + valueOfEightDigits(digits << (64 - 8 * count));
                return text + count;
            }
        }
    }
    return addDigitsOneByOne(text, end, mantissa);
}

}  // namespace detail

[[gnu::always_inline]] inline const char* scanShortForm(const char* text, const char* const end, double& value) {
    static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // One IEEE division rounds correctly only where doubles are evaluated as doubles.
    if constexpr (FLT_EVAL_METHOD != 0) return nullptr;
    bool negative = false;
    if (text != end && (*text == '-' || *text == '+')) negative = *text++ == '-';
    // Leading zeros are no significant digits, nor are those after the point
    // that come before the first other digit.
    while (text != end && *text == '0') ++text;
    std::uint64_t mantissa = 0;
    const char* significantStart = text;
    // The whole part of a value is mostly a digit or two, the fraction longer.
    text = detail::addDigitsOneByOne(text, end, mantissa);
    std::ptrdiff_t significant = text - significantStart;
    std::ptrdiff_t afterPoint = 0;
    if (text != end && *text == '.') {
        const char* const fractionStart = ++text;
        if (mantissa == 0)
            while (text != end && *text == '0') ++text;
        significantStart = text;
        // Beyond 19 digits the mantissa wraps, and the text is refused below.
        text = detail::addDigits(text, end, mantissa);
        significant += text - significantStart;
        afterPoint = text - fractionStart;
    }
    if (significant > 15 || afterPoint > 22) return nullptr;
    // Below 10^15, the mantissa is an exact double, and so is the power of
    // ten: one division rounds the exact quotient, as the general scan does.
    if (mantissa == 0) {
        value = 0.0;
        return text;
    }
    const double magnitude = static_cast<double>(mantissa) / kExactPowers[afterPoint];
    value = negative ? -magnitude : magnitude;
    return text;
}

inline Real toReal(const double value) {
    // The midpoint between the largest finite Real and 2^128: magnitudes from
    // here on would round to infinity.
    constexpr double kRealOverflow = 0x1.ffffffp+127;
    if (!(std::fabs(value) < kRealOverflow)) fail(6);
    return static_cast<Real>(value);
}

}  // namespace vardelm
