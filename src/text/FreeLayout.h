// Free layout of a Real on the console: a sign place and up to 7 significant
// digits, in fixed or exponent form.
#pragma once

#include <cstddef>
#include <string>

#include "core/Arithmetic.h"

namespace vardelm {

// The sign place followed by the digits, without the trailing blank that
// writeNumberLine adds: 1 gives " 1", -2.5 gives "-2.5", 0.5 gives " .5".
std::string freeLayout(Real value);

// The same text written to `out`, which has room for kFreeLayoutRoom
// characters; returns its length. No memory is taken.
inline constexpr std::size_t kFreeLayoutRoom = 16;  // the longest text is 13
std::size_t writeFreeLayout(Real value, char* out);

}  // namespace vardelm
