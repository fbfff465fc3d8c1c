// The two classic result files appended alongside a study: the statistics
// file and the correlogram file, with the bytes the classic run appends for
// the same input, from the library's own single-precision evaluation, and
// stopping with the same failure where the classic run stops.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <memory>

#include "core/Arithmetic.h"
#include "companion/study/StudyInput.h"

namespace vardelm {

struct ClassicFiles {
    std::string statistics;  // host paths
    std::string correlograms;
    Real simulations = 0;
    Real species = 0;
    Real classes = 0;
    // The tables and the evaluation, kept out of this header: the names of
    // the single-precision evaluation are not those of the study code.
    struct State;
    std::shared_ptr<State> state;
};

// Creates the tables for NSIM, N and the classes, stores the typed limits
// (raising the first as the dialogue does) and the values rounded to Real.
// Throws RunError where the classic run fails before its first simulation.
void startClassicFiles(ClassicFiles& files, const StudyInput& input, const std::vector<Real>& typedLimits);

// Evaluates the simulation at `index` and appends its lines to both files.
// Throws RunError where the classic run fails.
void appendClassicSimulation(ClassicFiles& files, std::size_t index);

}  // namespace vardelm
