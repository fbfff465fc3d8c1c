/*
 * Holds the table of subcommands, built on the first call and returned by reference.
 */
#include "companion/Subcommands.h"

namespace vardelm {

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> all = {
        {"analyse", "Moran's I of every simulation and distance class, as a long CSV table", defineAnalyse},
    };
    return all;
}

}  // namespace vardelm
