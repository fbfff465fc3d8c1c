/*
 * Writes the failure report, carries out the closing sequence and sets how signals are treated.
 * reportFailure returns the failure's number, and closeRun hands the status it is given back
 * unchanged after the prompt, the flush and the terminal restore. A signal takes another path: its
 * handler restores the terminal and lets the signal's default action end the process, without
 * passing through closeRun.
 */
#include "classic/run/Termination.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

#include "classic/console/Terminal.h"
#include "host/DeferredTermination.h"

namespace vardelm {

namespace {

void onTerminationSignal(const int signalNumber) {
    // A true result means that the ending is put off: the terminal stays as it is and the run goes
    // on.
    if (holdTermination(signalNumber)) return;
    restoreTerminalInSignalHandler();
    // With the default action back in place the raised signal really ends the process, and the
    // parent sees that signal in the wait status.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signalNumber, &standard, nullptr);
    ::raise(signalNumber);  // delivered when the handler returns
}

bool ignoredByTheCaller(const int signalNumber) {
    struct sigaction current {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void ignore(const int signalNumber) {
    struct sigaction ignoring {};
    ignoring.sa_handler = SIG_IGN;
    ::sigaction(signalNumber, &ignoring, nullptr);
}

void endRunOn(const int signalNumber) {
    if (ignoredByTheCaller(signalNumber)) return;
    struct sigaction ending {};
    ending.sa_handler = onTerminationSignal;
    // When a signal is put off, an interrupted read or write that can be restarted resumes instead
    // of failing with EINTR.
    ending.sa_flags = SA_RESTART;
    ::sigemptyset(&ending.sa_mask);
    // Blocks the other ending signals while the handler runs, so that a second one cannot cut in
    // halfway through the terminal restore.
    for (const int other : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) ::sigaddset(&ending.sa_mask, other);
    ::sigaction(signalNumber, &ending, nullptr);
}

}  // namespace

std::string failureReportLine(const RunError& error) {
    char location[16];
    std::snprintf(location, sizeof location, "%04X:%04X", static_cast<unsigned>(error.segment),
                  static_cast<unsigned>(error.offset));
    std::string line(failureMessage(error.number));
    line += " in ";
    line += "module ";
    line += "VARDELM2";
    line += " at address ";
    line += location;
    return line;
}

int reportFailure(ConsoleDialog& console, const RunError& error) {
    writeReportLineEnd(console);
    writeReport(console, failureReportLine(error));
    writeReportLineEnd(console);
    return error.number;
}

int closeRun(ConsoleDialog& console, const ExitReason reason, const int status) {
    const TerminalState& host = *console.host;
    if (reason != ExitReason::RegularEnd && host.inputIsConsole && host.outputIsConsole) {
        writeReportLineEnd(console);
        writeReport(console, "Hit any key to return to system");
        waitForAnyKey(console);
        writeReportLineEnd(console);
    }
    flushConsole(console);
    restoreTerminal();
    return status;
}

void setSignalDispositions() {
    ignore(SIGPIPE);
    ignore(SIGXFSZ);
    endRunOn(SIGHUP);
    endRunOn(SIGTERM);
    const bool batch = ::isatty(STDIN_FILENO) != 1;
    for (const int signalNumber : {SIGINT, SIGQUIT}) {
        if (batch)
            endRunOn(signalNumber);
        else
            ignore(signalNumber);
    }
}

}  // namespace vardelm
