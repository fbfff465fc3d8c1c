// The ways a run stops: a failure, the regular end, the interrupt, a signal,
// and the restart (Restart.h). Each ends in the closing sequence, which shows the key
// prompt only after a failure or the interrupt and only when both standard
// handles are the console, restores the terminal and gives the exit status:
// the failure's number after a failure, 0 otherwise.
#pragma once

#include <string>

#include "classic/console/ConsoleDialog.h"
#include "core/RunError.h"

namespace vardelm {

enum class ExitReason { RegularEnd, Failure, Interrupt };

// "File not found in module VARDELM2 at address 0001:00A2", after a line end.
std::string failureReportLine(const RunError& error);

// Writes the report of a failure; returns the exit status.
int reportFailure(ConsoleDialog& console, const RunError& error);

// Key prompt (when due), terminal restored. Returns the exit status to use.
int closeRun(ConsoleDialog& console, ExitReason reason, int status);

// The signals, set once at start before the terminal is prepared. The
// hang-up and terminate signals end the run: the terminal is restored and the
// process ends by the signal, after the simulation whose lines are being
// appended (host/DeferredTermination.h). In a batch run (standard input not a
// terminal) the interrupt and quit signals, which Ctrl-C and Ctrl-\ raise on
// the terminal, end it the same way; on a terminal Ctrl-C is a key of the
// dialogue and both are ignored. A signal that the caller set to be ignored
// (nohup, a shell's background job) stays ignored. A broken pipe and the
// file-size limit raise no signal: the write fails instead (the limit as a
// full disk).
void setSignalDispositions();

}  // namespace vardelm
