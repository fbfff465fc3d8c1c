// Runs a program with redirected standard handles (started by startChild,
// ChildProcess.h): standard input from bytes, a file or a pipe, standard
// output and error captured, and a deadline after which the program is
// killed. The program gets a session of its own with no controlling
// terminal, so it cannot reach the terminal the tests run on.
//
// With `outputOnTerminal` standard output (and standard error) stay on a
// pseudo-terminal whose final screen is returned. For the other mixed case,
// standard input on a terminal and standard output captured, keys must be
// typed: use TerminalHarness with `captureStandardOutput`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/TerminalHarness.h"

struct RedirectedRun {
    std::string program;
    std::vector<std::string> arguments;
    std::function<int()> body;     // in place of `program`: run in the child (see ChildProcess.h)
    std::string workingDirectory;  // empty: the test's own
    EnvironmentAdditions environment;
    std::string input;              // the bytes of standard input
    std::string inputFile;          // when not empty, standard input is this file and `input` is unused
    bool inputThroughPipe = false;  // `input` through a pipe instead of a file
    Milliseconds timeout = kPatience;
    bool outputOnTerminal = false;
    int rows = 25;
    int columns = 80;
};

struct RedirectedResult {
    int exitStatus = kTimedOut;       // 128 + signal number when a signal ended it
    std::string output;               // standard output (empty when it was on the terminal)
    std::string errorOutput;          // standard error (empty when it was on the terminal)
    std::vector<std::string> screen;  // the terminal's rows, trailing blanks trimmed, when on the terminal
};

RedirectedResult runRedirected(const RedirectedRun& run);
