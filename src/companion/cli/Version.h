// The line that `vardelm --version` prints: the project's version and the
// commit the program was built from, which the build writes into BuildInfo.h.
#pragma once

#include <string>

#include "companion/cli/BuildInfo.h"

namespace vardelm {

inline std::string versionLine() {
    return std::string("vardelm ") + kProjectVersion + " (commit " + kBuildCommit + ")";
}

}  // namespace vardelm
