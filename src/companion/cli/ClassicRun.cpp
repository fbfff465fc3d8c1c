/*
 * Carries the classic result files through a run and decides what a failure in them does.
 * startClassicRun must come first, since it sets keepGoing and active, and appendClassicRun does
 * nothing while active is false. A RunError from either goes to stopClassicRun, which throws or
 * prints a message.
 */
#include "companion/cli/ClassicRun.h"

#include <cstdio>

#include "companion/files/CommandError.h"
#include "core/RunError.h"

namespace vardelm {

namespace {

// Ends the classic files where the classic run ends: the command with
// them, or only the files.
void stopClassicRun(ClassicRun& run, const RunError& error, const std::string& where) {
    const std::string message = "classic files: " + where + std::string(failureMessage(error.number)) + " (failure " +
                                std::to_string(error.number) + "); they hold what the classic run would have written";
    // Cleared before the throw, so on both paths later appends return at once.
    run.active = false;
    if (!run.keepGoing)
        throw CommandError{message + " (--keep-going carries on without them)", static_cast<int>(error.number)};
    std::fprintf(stderr, "vardelm analyse: %s; the CSV goes on\n", message.c_str());
}

}  // namespace

void startClassicRun(ClassicRun& run, const std::string& statistics, const std::string& correlograms,
                     const bool keepGoing, const StudyInput& input, const std::vector<Real>& typedLimits) {
    run.keepGoing = keepGoing;
    // The statistics name alone decides; a correlogram name without it starts nothing.
    run.active = !statistics.empty();
    if (!run.active) return;
    run.files.statistics = statistics;
    run.files.correlograms = correlograms;
    try {
        startClassicFiles(run.files, input, typedLimits);
    } catch (const RunError& error) {
        stopClassicRun(run, error, "");
    }
}

void appendClassicRun(ClassicRun& run, const std::size_t index) {
    if (!run.active) return;
    try {
        appendClassicSimulation(run.files, index);
    } catch (const RunError& error) {
        // index counts from 0 and the message from 1: index 2 is reported as simulation 3.
        stopClassicRun(run, error, "simulation " + std::to_string(index + 1) + ": ");
    }
}

}  // namespace vardelm
