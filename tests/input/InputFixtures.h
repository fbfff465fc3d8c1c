// Shared pieces of the input tests: the scratch folder, and a way to make the
// host's calls fail for the length of one test.
#pragma once

#include "host/HostCalls.h"
#include "support/ScratchFolder.h"

using namespace vardelm;

// Restores the host's own calls when the test ends, whatever it replaced.
struct HostCallsRestorer {
    HostCallsRestorer() = default;
    ~HostCallsRestorer() { hostCalls() = realHostCalls(); }
    HostCallsRestorer(const HostCallsRestorer&) = delete;
    HostCallsRestorer& operator=(const HostCallsRestorer&) = delete;
};
