/*
 * Checks the options that say which study a command reads and which simulations of it are kept,
 * throwing a CommandError with the usage status for what it refuses. The check of the sources
 * looks only at option texts and counts and opens no file. A range is parsed from its text alone
 * first, and is compared with the number of simulations later, when a StudyInput is at hand.
 */
#include "companion/cli/StudySelection.h"

#include "companion/files/CommandError.h"
#include "companion/files/NamedStudy.h"

namespace vardelm {

// One source of distances, and the counts that it and the data file do not give.
void checkStudySources(const StudyFiles& files) {
    // The two sides are equal when both options are given and when neither is, so one test refuses
    // both cases.
    if (files.distances.empty() == files.tree.empty())
        throw CommandError{"give the distances by one of --dist and --tree", kStatusUsage};
    if (files.prune && files.tree.empty()) throw CommandError{"--prune needs a --tree to prune", kStatusUsage};
    if (!namesSpecies(files)) {
        if (files.species == 0) throw CommandError{"--species is required with --dist", kStatusUsage};
        if (files.species < 2) throw CommandError{"--species: at least 2 species are needed", kStatusUsage};
        if (files.simulations == 0)
            throw CommandError{"--simulations is required with a --data file without species names", kStatusUsage};
    }
    int fromStandardInput = 0;
    // A comparison adds 0 or 1: "-" for both --data and --tree counts 2 and is refused.
    for (const std::string* path : {&files.data, &files.distances, &files.tree, &files.names})
        fromStandardInput += *path == "-";
    if (fromStandardInput > 1)
        throw CommandError{"only one of --data, --dist, --tree and --names can be standard input", kStatusUsage};
}

std::optional<SimulationRange> parsedRange(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const std::optional<SimulationRange> range = parseSimulationRange(text);
    if (!range) throw CommandError{"--range " + text + ": give A-B with 1 <= A <= B", kStatusUsage};
    return range;
}

void restrictToStudyRange(StudyInput& input, const SimulationRange& range) {
    const std::string problem = rangeProblem(range, input.simulations);
    if (!problem.empty()) throw CommandError{"--range: " + problem, kStatusUsage};
    restrictToRange(input, range);
}

}  // namespace vardelm
