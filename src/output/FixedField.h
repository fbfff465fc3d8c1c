// A Real written through a picture such as " ###.###": literals around one
// numeric field of P digits, a point and F digits.
#pragma once

#include <string>
#include <string_view>

#include "stats/Arithmetic.h"

struct FixedField {
    std::string before;
    int digitsBefore = 0;  // P
    int digitsAfter = 0;   // F
    std::string after;
    bool valid = false;    // a picture without a field or wider than 24 fails when used
};

FixedField makeFixedField(std::string_view picture);

// before + field text + after; failure 5 for an invalid picture.
std::string formatValue(const FixedField& field, Real value);
