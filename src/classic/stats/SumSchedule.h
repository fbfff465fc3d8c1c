// The sums of many classes' cross products formed in one pass, eight
// classes side by side: each class's products are added in its own order,
// from +0, and only the classes' additions alternate. The classes of a group
// stand in its eight lanes, largest first, so that lanes of a group have
// nearly the same length; a lane shorter than the group's longest adds the
// product of the padding code 0, z[0] z[0], which is +0 when z[0] is a zero,
// to the end. Adding +0 leaves a sum that starts at +0 unchanged: such a sum
// is never -0 (a sum rounded to nearest is -0 only when both terms are -0,
// and one that cancels exactly is +0), and any other value plus +0 is
// itself (a sum that is not finite stays so).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Arithmetic.h"
#include "classic/stats/PairCode.h"

namespace vardelm {

inline constexpr int kSumLanes = 8;

struct SumSchedule {
    std::vector<int> lanes;            // group by group, the class in each lane (-1 for none)
    std::vector<std::size_t> steps;    // group by group, the length of its longest lane
    std::vector<std::uint16_t> cells;  // group by group, step by step, one cell offset for each lane
    std::size_t additions = 0;         // the products of the classes themselves
};

// The schedule of the classes whose pair codes `classCells[c]` gives
// (nullptr for a class left out).
SumSchedule scheduleSums(const std::vector<const std::vector<std::uint16_t>*>& classCells);

// sums[c] = +0 + productOf(z, cells[0]) + productOf(z, cells[1]) + ...,
// added in that order in Real, for every class c of the schedule; z[0] must
// be a zero.
void addScheduled(const SumSchedule& schedule, const Real* z, Real* sums);

}  // namespace vardelm
