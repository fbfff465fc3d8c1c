// The exact decimal expansion of a Real, as far as the number layouts need
// it: the free layout of the console and the fixed fields of the result
// files both round from these digits.
//
// A finite Real is m * 2^e with m below 2^24 and e from -149 to 104. Only
// its first 17 significant digits and whether anything non-zero follows them
// are needed to round it to 16 digits or fewer, and both are found exactly.
#pragma once

#include <cstdint>

#include "core/Arithmetic.h"

namespace vardelm {

inline constexpr int kLeadingDigits = 17;

struct LeadingDigits {
    char digit[kLeadingDigits] = {};  // cut off, not rounded; zeros where the value has fewer digits
    int point = 0;                    // the magnitude is 0.digits x 10^point
    bool restNonZero = false;         // a digit beyond the 17th is not 0
};

// The leading digits of a finite, non-zero Real's magnitude.
LeadingDigits leadingDigitsOf(Real value);

// Writes the decimal digits of a whole number (no leading zeros, "0" for 0)
// into `out`, which has room for 20, and returns how many there are.
int writeWhole(std::uint64_t number, char* out);

}  // namespace vardelm
