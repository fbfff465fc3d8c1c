/*
 * Counts the live deferrals and keeps the last signal held; the count reaching zero, or a wait
 * beginning, raises that signal again.
 */
#include "host/DeferredTermination.h"

#include <csignal>

namespace vardelm {

namespace {

volatile std::sig_atomic_t deferrals = 0;
volatile std::sig_atomic_t waiting = 0;
volatile std::sig_atomic_t heldSignal = 0;

// The handler sees no hold now and ends the process.
void endByHeldSignal() {
    const int signalNumber = heldSignal;
    if (signalNumber != 0) std::raise(signalNumber);
}

}  // namespace

TerminationDeferred::TerminationDeferred() { deferrals = deferrals + 1; }

TerminationDeferred::~TerminationDeferred() {
    deferrals = deferrals - 1;
    if (deferrals == 0) endByHeldSignal();
}

TerminationEndsWait::TerminationEndsWait() {
    // Set before the raise: holdTermination, asked again during a deferral, would otherwise hold
    // the signal once more.
    waiting = 1;
    endByHeldSignal();
}

TerminationEndsWait::~TerminationEndsWait() { waiting = 0; }

bool holdTermination(const int signalNumber) {
    if (deferrals == 0 || waiting != 0) return false;
    heldSignal = signalNumber;
    return true;
}

}  // namespace vardelm
