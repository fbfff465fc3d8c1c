// A Real written through a picture such as " ###.###": literals around one
// numeric field of P digits, a point and F digits.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/Arithmetic.h"

namespace vardelm {

// A short picture written a whole 8-byte word at a time: the literal before
// and the whole part from one table entry, the point, the places and the
// literal after from another (see formatValueInto).
struct FieldWords {
    // Empty when the picture has no word form. Entries [0, wholeCount) are
    // the whole parts 0 to wholeCount - 1 of values that are not negative,
    // [wholeCount, 2 wholeCount) those of negative ones (0 where the sign
    // leaves the digits no room), then [2 wholeCount, 2 wholeCount + scale)
    // the places 0 to scale - 1. Character k of the text is byte k of the word.
    std::vector<std::uint64_t> table;
    std::uint32_t wholeCount = 0;  // 10^P
    std::uint32_t scale = 0;       // 10^F
    std::uint32_t limit = 0;       // 10^(P+F): the first value x 10^F that does not fit
    std::uint64_t reciprocal = 0;  // n / scale is (n x reciprocal) >> 44 for every n below limit
    std::size_t length = 0;        // before + P + 1 + F + after, at most 8
};

struct FixedField {
    std::string before;
    int digitsBefore = 0;  // P
    int digitsAfter = 0;   // F
    std::string after;
    bool valid = false;  // a picture without a field or wider than 24 fails when used
    FieldWords words;    // for a valid picture of at most 8 characters, P <= 3 and F <= 3
};

// The field is the first run of "#" (or the first "." directly followed by
// "#") together with the "#"s, the one "." and the "#"s that make it up;
// everything before and after it is literal. A run of "#" with no "." after
// it is not a field, so such a picture is invalid.
FixedField makeFixedField(std::string_view picture);

// before + field text + after; failure 5 for an invalid picture.
std::string formatValue(const FixedField& field, Real value);

// The same text written to `out`, which has room for formattedRoom(field)
// characters; returns its length. No memory is taken.
inline constexpr std::size_t kFieldTextRoom = 64;  // the longest field text is 31
inline std::size_t formattedRoom(const FixedField& field) {
    return field.before.size() + kFieldTextRoom + field.after.size();
}
inline std::size_t formatValueInto(const FixedField& field, Real value, char* out);

// The same text, always worked out digit by digit, without the word tables.
std::size_t formatValueByDigits(const FixedField& field, Real value, char* out);

// The text of `value` through the word tables as one word, its first
// character in the lowest byte; 0 when the tables do not give it.
//
// |value| x 10^F is rounded half up to the whole number n exactly as the
// digit-by-digit short form does it (see FixedField.cpp for why that is the
// rounding of the 16-digit form): the value is m x 2^-q with m below 2^24,
// m x 10^F is below 2^34, and n = floor((m x 10^F + 2^(q-1)) / 2^q). For q
// beyond 63 the shift is taken as 63: m x 10^F + 2^62 is then still below
// 2^63, and n is 0 as it must be (|value| x 10^F is below 2^-29). The tables
// then need n below 10^(P+F), the whole part n / 10^F and the places
// n - whole x 10^F. Zeros, subnormals, values from 2^23 on (none fits) and
// values that are not finite are left to the digits.
inline std::uint64_t fieldWord(const FieldWords& words, const Real value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t exponentBits = (bits >> 23) & 0xFF;
    if (exponentBits - 1 >= 149) return 0;  // below 2^-126, from 2^23 on, or not finite
    const std::uint32_t q = 150 - exponentBits;
    const std::uint32_t shift = q < 63 ? q : 63;
    const std::uint64_t scaled = std::uint64_t{(bits & 0x7FFFFF) | 0x800000} * words.scale;
    const std::uint64_t n = (scaled + (std::uint64_t{1} << (shift - 1))) >> shift;
    if (n >= words.limit) return 0;
    const std::uint64_t whole = (n * words.reciprocal) >> 44;
    const std::uint64_t places = n - whole * words.scale;
    const std::uint64_t front = words.table[whole + (bits >> 31) * words.wholeCount];
    if (front == 0) return 0;  // negative, with no room for the sign
    return front | words.table[2 * std::size_t{words.wholeCount} + places];
}

inline std::size_t formatValueInto(const FixedField& field, const Real value, char* const out) {
    if (!field.words.table.empty()) {
        if (const std::uint64_t word = fieldWord(field.words, value); word != 0) {
            std::memcpy(out, &word, sizeof word);  // out has room for at least kFieldTextRoom
            return field.words.length;
        }
    }
    return formatValueByDigits(field, value, out);
}

// The stored value written with 16 significant decimal digits: the exact
// binary value rounded to nearest (ties to even), trailing zeros dropped, so
// that |value| = 0.D x 10^K. Zero of either sign is D = "0", K = 0, not negative.
struct DecimalForm {
    bool negative = false;
    int digitCount = 1;     // length of D, 1 to 16
    int pointPosition = 0;  // K
    char digits[16] = {'0'};
};

// Failure 6 for an infinity or a NaN.
DecimalForm decimalFormOf(Real value);

}  // namespace vardelm
