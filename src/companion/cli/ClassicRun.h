// The classic result files that `vardelm analyse --stats --corr` appends
// beside its CSV: started with the study, appended simulation by
// simulation, and stopped where the classic run would stop, either the
// whole command or (with --keep-going) only the classic files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "companion/files/ClassicFiles.h"

namespace vardelm {

struct ClassicRun {
    ClassicFiles files;
    bool active = false;     // still appending
    bool keepGoing = false;  // a classic failure stops the classic files alone
};

// Starts the files when `statistics` is not empty. Throws CommandError,
// with the failure's number as status, when the classic run would stop
// before its first simulation and the command stops with it.
void startClassicRun(ClassicRun& run, const std::string& statistics, const std::string& correlograms, bool keepGoing,
                     const StudyInput& input, const std::vector<Real>& typedLimits);

// Appends the simulation at `index` while the files are active. Throws
// CommandError, with the failure's number as status, when the command stops.
void appendClassicRun(ClassicRun& run, std::size_t index);

}  // namespace vardelm
