// What the files of the fast evaluation share: the cells reached directly,
// the bit patterns of Reals, and the pairs of a class (FastClassPairs.cpp)
// that the class sums (FastClassSums.cpp) add up. Why their shortcuts store
// the Reals of the straightforward evaluation is told in FastEvaluation.h.
#pragma once

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "classic/stats/FastEvaluation.h"

namespace vardelm {

// The sum or product of two Reals formed in extended precision and stored is
// the correctly rounded Real sum or product: a product is exact in the 64-bit
// significand, and for a sum rounding first to 64 bits and then to 24 gives
// the same as rounding once (64 >= 2 * 24 + 2). So these run in Real itself,
// which is far cheaper than the extended unit; an overflow shows as a sum or
// product that is not finite, and the loop is then done again through
// `roundToReal`, which fails where the straightforward code fails.
static_assert(FLT_EVAL_METHOD == 0, "Real arithmetic must round to Real at every operation");

inline std::uint32_t bits(const Real value) { return std::bit_cast<std::uint32_t>(value); }

inline std::size_t at(const RealTable& table, const int row, const int column) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(table.upper2 + 1) +
           static_cast<std::size_t>(column);
}

// The deviations, from species 0, of the simulation whose moments were
// formed last, whose products P holds.
inline const Real* deviationsOf(const FastEvaluation& evaluation, const AnalysisTables& tables) {
    return &tables.deviations.cells[at(tables.deviations, evaluation.productsSimulation, 0)];
}

// The pairs of class c for the limits the table holds now; the slots of
// every class to `lastClass` are there. When the limits of all those classes
// never fall, every class not yet built for its limits is built with it.
ClassPairs& pairsOf(FastEvaluation& evaluation, const AnalysisTables& tables, int c, int lastClass);

}  // namespace vardelm
