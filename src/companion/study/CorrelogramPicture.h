// The study drawn as a correlogram: the class mid-distance (or the class
// number when the limits are not known) across, Moran's I up; the mean I
// with its 2.5 to 97.5 % band over the simulations, the expected value, and
// each class marked by its share of significant simulations. As a standalone
// SVG (no scripts, no external fonts) and as text for the terminal.
#pragma once

#include <string>

#include "companion/study/StudySummary.h"

namespace vardelm {

std::string correlogramSvg(const StudySummary& summary);

// `width` and `height` in characters of the plotting area.
std::string correlogramText(const StudySummary& summary, int width = 64, int height = 16);

}  // namespace vardelm
