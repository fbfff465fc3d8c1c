// Termination signals (hang-up, terminate, and in a batch run interrupt and
// quit) held back while a simulation's lines are appended, so that a result
// file on disk never holds part of a simulation; and the waits on the host
// during which they act at once all the same, since a pipe without a reader,
// a pipe that is not read or another run holding its turn at a file may keep
// the program waiting without end. The handler of those signals
// (run/Termination.cpp) asks `holdTermination` what to do.
#pragma once

namespace vardelm {

// While one exists, a termination signal waits until the last one ends; the
// end of the last one then ends the process by that signal.
struct TerminationDeferred {
    TerminationDeferred();
    ~TerminationDeferred();
    TerminationDeferred(const TerminationDeferred&) = delete;
    TerminationDeferred& operator=(const TerminationDeferred&) = delete;
};

// Around a host call that may wait without end: a termination signal that
// arrives during it, or that waited already, ends the process at once.
struct TerminationEndsWait {
    TerminationEndsWait();
    ~TerminationEndsWait();
    TerminationEndsWait(const TerminationEndsWait&) = delete;
    TerminationEndsWait& operator=(const TerminationEndsWait&) = delete;
};

// For the signal handler, and safe in it: true when the signal is noted to end
// the process later, false when it is to end the process now.
bool holdTermination(int signalNumber);

}  // namespace vardelm
