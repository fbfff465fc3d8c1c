/*
 * The signal handler does nothing but store to one atomic flag; code at work polls it and throws
 * WorkInterrupted itself, because an exception must not leave a signal handler.
 */
#include "companion/cli/Interrupt.h"

#include <signal.h>

#include <atomic>

namespace vardelm {

namespace {

std::atomic<bool> requested{false};

extern "C" void noteInterrupt(int) { requested.store(true); }

}  // namespace

void watchForInterrupt() {
    struct sigaction action = {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interruptRequested() { return requested.load(std::memory_order_relaxed); }

void stopIfInterrupted() {
    if (interruptRequested()) throw WorkInterrupted{};
}

}  // namespace vardelm
