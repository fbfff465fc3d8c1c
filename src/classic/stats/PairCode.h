// A pair a < b of species as one 16-bit code, a in the high byte and b in
// the low one (N is at most 127): codes order as the pair walk does, a
// first, then b.
#pragma once

#include <cstdint>

#include "core/Arithmetic.h"

namespace vardelm {

inline std::uint16_t pairCode(const int a, const int b) { return static_cast<std::uint16_t>(a << 8 | b); }

inline int firstOf(const std::uint16_t code) { return code >> 8; }
inline int secondOf(const std::uint16_t code) { return code & 0xFF; }

// The cross product of the pair from the deviations z (from species 0), in
// Real: the correctly rounded product, which is the Real P(a, b) that the
// moments store (2 in FastEvaluation.h).
inline Real productOf(const Real* const z, const std::uint16_t code) { return z[firstOf(code)] * z[secondOf(code)]; }

}  // namespace vardelm
