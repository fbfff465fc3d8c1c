// The one way the tests start a child process: the program (or a function
// run in the child, for a test that changes the child's host first) with
// its arguments, environment and folder; standard input from bytes, a file,
// a pipe or the terminal; standard output and error captured or on a
// pseudo-terminal. TerminalHarness and runRedirected are built on it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using EnvironmentAdditions = std::vector<std::pair<std::string, std::string>>;

enum class InputFrom {
    Terminal,  // the pseudo-terminal (none without one: standard input is then closed)
    Bytes,     // a file holding `inputBytes`
    File,      // the file `inputFile`
    Pipe,      // a pipe the test writes `inputBytes` into (Child::inputPipe)
};

enum class OutputTo {
    Terminal,  // the pseudo-terminal (the test's own standard error without one)
    Capture,   // a pipe the test reads (Child::output, Child::errors)
};

struct ChildStart {
    std::string program;  // run by exec, also the first argument
    std::vector<std::string> arguments;
    // In place of `program`: run in the child after the fork, its result the
    // exit status. It keeps the test's open descriptors; a program does not.
    std::function<int()> body;
    std::string workingDirectory;      // empty: the test's own
    EnvironmentAdditions environment;  // on top of testEnvironment() (for `program`)
    InputFrom input = InputFrom::Bytes;
    std::string inputBytes;
    std::string inputFile;
    OutputTo output = OutputTo::Capture;
    OutputTo errors = OutputTo::Capture;
    // A pseudo-terminal of rows x columns, the child's controlling terminal
    // unless `controllingTerminal` is false. Without one the child is in a
    // session of its own with no controlling terminal, so it cannot reach
    // the terminal the tests run on.
    bool onTerminal = false;
    bool controllingTerminal = true;
    int rows = 25;
    int columns = 80;
    // When the tests run as the superuser: start the program as the user
    // "nobody", so that file permissions hold for it (the folders it uses must
    // then be open to others).
    bool withoutPrivileges = false;
};

// The started child and the test's ends of its descriptors (-1 when unused);
// the terminal and the captured outputs are non-blocking.
struct Child {
    pid_t pid = -1;
    int terminal = -1;              // the pseudo-terminal's master side
    int terminalSlave = -1;         // kept open, so that the terminal's mode survives the child's exit
    struct termios modeAtStart {};  // the terminal's mode before the child could change it
    int inputPipe = -1;             // the write end of standard input (InputFrom::Pipe)
    int output = -1;
    int errors = -1;
};

// Throws std::runtime_error when the child cannot be set up.
Child startChild(const ChildStart& start);

// The exit status of a wait status: 128 + the signal's number for a signal.
int exitStatusOf(int waitStatus);

// Starting a program with the test environment: TERM=xterm-256color,
// LANG=C.UTF-8, no LC_ALL, LINES or COLUMNS, plus the additions.
std::vector<std::string> testEnvironment(const EnvironmentAdditions& additions);
