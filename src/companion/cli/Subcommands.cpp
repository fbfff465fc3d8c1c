/*
 * Keeps the table that ties a subcommand's name and help line to the function defining its
 * options, built once at the first call and handed out by reference, in the order in which main
 * adds the commands to the parser.
 */
#include "companion/cli/Subcommands.h"

namespace vardelm {

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> all = {
        {"simulate", "Traits simulated along a tree under a model of evolution, as the data file of a study",
         defineSimulate},
        {"distances", "Patristic distance matrix of a tree, in its tip order or in that of a list of names",
         defineDistances},
        {"classes", "Show the distance classes of a set of limits, or propose limits", defineClasses},
        {"analyse", "Moran's I of every simulation and distance class, as a long CSV table", defineAnalyse},
        {"summary", "Summarise a study: per class and per correlogram, as a table, a plot or an SVG picture",
         defineSummary},
    };
    return all;
}

}  // namespace vardelm
