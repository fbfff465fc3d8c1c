// A short fixed field (text/FixedField.h) written a whole 8-byte word at a
// time from two tables made with the field: one entry for the literal before
// and the whole part, one for the point, the places and the literal after.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Arithmetic.h"

namespace vardelm {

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

// The tables of the field with these literals and digit counts, for a field
// of at most 8 characters with at most 3 digits before and after the point;
// none (an empty table) for any other.
FieldWords fieldWordsFor(std::string_view before, int digitsBefore, int digitsAfter, std::string_view after);

// The tables as a loop takes them: a plain copy that writes into a text
// cannot change, so that nothing is looked up again after every field.
struct FieldWordTable {
    const std::uint64_t* entries = nullptr;
    std::uint32_t wholeCount = 0;
    std::uint32_t scale = 0;
    std::uint32_t limit = 0;
    std::uint64_t reciprocal = 0;
    std::size_t length = 0;
};

inline FieldWordTable tableOf(const FieldWords& words) {
    return {words.table.data(), words.wholeCount, words.scale, words.limit, words.reciprocal, words.length};
}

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
inline std::uint64_t fieldWord(const FieldWordTable& words, const Real value) {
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
    const std::uint64_t front = words.entries[whole + (bits >> 31) * words.wholeCount];
    if (front == 0) return 0;  // negative, with no room for the sign
    return front | words.entries[2 * std::size_t{words.wholeCount} + places];
}

inline std::uint64_t fieldWord(const FieldWords& words, const Real value) { return fieldWord(tableOf(words), value); }

}  // namespace vardelm
