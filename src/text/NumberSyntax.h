// The number syntax shared by typed number replies and the input files.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/Arithmetic.h"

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
const char* scanShortForm(const char* text, const char* end, double& value);

// True, with the double that scanNumber gives, when the whole text (of at
// most 255 characters) has the short form; false for any other text, to be
// read by scanNumber.
bool scanShortNumber(std::string_view text, double& value);

// Rounds the double of a scan to Real, ties to even; failure 6 beyond the
// Real range, silent underflow to subnormal or (signed) zero.
Real toReal(double value);

}  // namespace vardelm
