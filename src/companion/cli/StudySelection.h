// What part of which study a command works on: the files that give the
// species, distances and values, and the simulations A to B of a split study.
#pragma once

#include <optional>
#include <string>

#include "companion/files/StudyFiles.h"
#include "companion/study/StudyRange.h"

namespace vardelm {

// Refuses files that give no distances or two sources of them, counts that
// neither the options nor the files give, and standard input used twice.
void checkStudySources(const StudyFiles& files);

// The range of a --range option's text; nothing for an empty text.
std::optional<SimulationRange> parsedRange(const std::string& text);

// Keeps the simulations of `range`, refusing one beyond the study.
void restrictToStudyRange(StudyInput& input, const SimulationRange& range);

}  // namespace vardelm
