// Doubles gathered from several spans and sorted rising on the threads of a
// run: a sample of the values cuts them into ranges, and each range (and
// each value that is a cut, with all the values equal to it) is gathered
// from the spans straight into its place and sorted there on its own. -0
// comes before 0, so the result does not depend on the threads. Values
// must not be NaN.
#pragma once

#include <span>
#include <vector>

#include "core/ParallelWork.h"

namespace vardelm {

std::vector<double> sortedInParallel(const std::vector<std::span<const double>>& spans, const ParallelWork& work);

}  // namespace vardelm
