// The ways a run stops: a failure, the regular end, the interrupt, and the
// restart (Restart.h). Each ends in the closing sequence, which shows the key
// prompt only after a failure or the interrupt and only when both standard
// handles are the console, restores the terminal and gives the exit status:
// the failure's number after a failure, 0 otherwise.
#pragma once

#include <string>

#include "console/ConsoleDialog.h"
#include "core/RunError.h"

namespace vardelm {

enum class ExitReason { RegularEnd, Failure, Interrupt };

// "File not found in module VARDELM2 at address 0001:00A2", after a line end.
std::string failureReportLine(const RunError& error);

// Writes the report of a failure; returns the exit status.
int reportFailure(ConsoleDialog& console, const RunError& error);

// Key prompt (when due), terminal restored. Returns the exit status to use.
int closeRun(ConsoleDialog& console, ExitReason reason, int status);

}  // namespace vardelm
