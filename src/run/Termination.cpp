/*
 * Words a failure for the console and closes the run; the failure's number that reportFailure
 * returns can go through closeRun unchanged as the exit status.
 */
#include "run/Termination.h"

#include <cstdio>

namespace vardelm {

std::string failureReportLine(const RunError& error) {
    // 0001:00A2 takes 10 bytes with its terminator; snprintf cuts anything beyond 15 characters.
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
    // With input or output redirected, waiting for a key could hold up an unattended run.
    if (reason != ExitReason::RegularEnd && host.inputIsConsole && host.outputIsConsole) {
        writeReportLineEnd(console);
        writeReport(console, "Hit any key to return to system");
        waitForAnyKey(console);
        writeReportLineEnd(console);
    }
    // Every exit reason comes through here, so the terminal is restored even when no prompt was
    // due.
    flushConsole(console);
    restoreTerminal();
    return status;
}

}  // namespace vardelm
