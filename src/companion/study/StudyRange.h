// A part of a study, simulations A to B as the whole study numbers them, so
// the parts of a study split across machines keep their numbers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "companion/study/StudyInput.h"

namespace vardelm {

struct SimulationRange {
    std::size_t first = 1;  // from 1
    std::size_t last = 0;   // included
};

// "A-B" or "A" (A alone); nothing for any other text or A above B.
std::optional<SimulationRange> parseSimulationRange(std::string_view text);

// Why `range` does not fit a study of `simulations` simulations; empty when it does.
std::string rangeProblem(const SimulationRange& range, std::size_t simulations);

// Keeps only the simulations of `range` (which fits) in `input`.
void restrictToRange(StudyInput& input, const SimulationRange& range);

}  // namespace vardelm
