// A Real written through a picture such as " ###.###": literals around one
// numeric field of P digits, a point and F digits.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "core/Arithmetic.h"
#include "text/FieldWords.h"

namespace vardelm {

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
