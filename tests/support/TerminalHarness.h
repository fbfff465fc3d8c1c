// Runs a program on a pseudo-terminal of a chosen size and keeps an emulated
// xterm screen of everything it writes there, so that whole-program tests can
// type keys and read the screen row by row.
//
// Every wait polls with a deadline and gives up early once the program has
// ended and its output is drained; a wait that fails records a test failure
// with a dump of the screen. The destructor kills a program still running.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Patience.h"
#include "support/ScratchFolder.h"

struct VTerm;
struct VTermScreen;

// waitForExit's result when the program had to be killed.
inline constexpr int kTimedOut = -1;

struct TerminalStart {
    std::string program;
    std::function<int()> body;  // in place of `program`: run in the child (see ChildProcess.h)
    std::vector<std::string> arguments;
    std::string workingDirectory;      // empty: the test's own
    EnvironmentAdditions environment;  // on top of TERM=xterm-256color, LANG=C.UTF-8 (or in their place)
    int rows = 25;
    int columns = 80;
    // Standard input from a file holding these bytes instead of the terminal.
    std::optional<std::string> standardInput;
    // Standard output into a pipe read by the harness instead of the terminal
    // (the terminal stays the controlling terminal and standard error).
    bool captureStandardOutput = false;
    // When the tests run as the superuser: start the program as the user
    // "nobody", so that file permissions hold for it (the folders it uses must
    // then be open to others).
    bool withoutPrivileges = false;
};

struct ScreenPosition {
    int row = 0;     // 1-based
    int column = 0;  // 1-based
    bool operator==(const ScreenPosition&) const = default;
};

enum class CursorShape { Block, Underline, BarLeft };

class TerminalHarness {
  public:
    explicit TerminalHarness(const TerminalStart& start);
    ~TerminalHarness();
    TerminalHarness(const TerminalHarness&) = delete;
    TerminalHarness& operator=(const TerminalHarness&) = delete;

    // Types bytes as a terminal's keyboard sends them.
    void sendKeys(std::string_view bytes);
    // The bytes the keypad's Enter key sends in the keypad mode the program
    // has set: SS3 M in application mode, an LF in normal mode (as tmux
    // sends it on a pseudo-terminal).
    std::string keypadEnter();
    // Gives the terminal a new size, as a window resized by its user: the
    // pseudo-terminal's size, SIGWINCH to the program, the emulated screen.
    void resize(int rows, int columns);

    // Each returns true as soon as the condition holds; on timeout (or when
    // the program has ended without it) records a failure with a screen dump.
    bool waitUntil(const std::function<bool()>& condition, std::string_view description,
                   Milliseconds timeout = kPatience);
    bool waitForText(std::string_view text, Milliseconds timeout = kPatience);
    bool waitForRow(int row, std::string_view text, Milliseconds timeout = kPatience);  // trimmed
    bool waitForOutput(std::string_view text, Milliseconds timeout = kPatience);        // captured stdout
    bool waitForBells(int count, Milliseconds timeout = kPatience);

    // The exit status (128 + signal number for a signal); kTimedOut after
    // killing a program that did not end in time.
    int waitForExit(Milliseconds timeout = kPatience);
    // For programs that discard keys typed ahead before they wait for one:
    // presses `key` again every short while until the program ends.
    int pressKeyUntilExit(std::string_view key = "x", Milliseconds timeout = kPatience);
    // Reads output for `period`; true when the program is still running then.
    bool staysRunningFor(Milliseconds period);
    bool hasExited();

    // Reads whatever output is waiting, waiting at most `wait` for the first byte.
    void pump(Milliseconds wait = Milliseconds{0});

    std::string rowText(int row, bool trimTrailingBlanks = true) const;  // UTF-8
    std::vector<std::string> screenRows(bool trimTrailingBlanks = true) const;
    bool screenContains(std::string_view text) const;
    std::string screenDump() const;
    ScreenPosition cursor() const;
    bool cursorVisible() const { return cursorVisible_; }
    CursorShape cursorShape() const { return cursorShape_; }
    int bells() const { return bells_; }

    const std::string& capturedOutput() const { return capturedOutput_; }
    const std::string& terminalBytes() const { return terminalBytes_; }  // all written to the terminal
    pid_t pid() const { return pid_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Compares the terminal's mode now with the mode before the program
    // started; empty when they agree, else the differences in words.
    std::string terminalModeChanges() const;

    // Called from the emulator.
    void noteProperty(int property, int value);
    void noteBell() { ++bells_; }
    void noteAnswer(const char* bytes, std::size_t length) { answers_.append(bytes, length); }

  private:
    bool readAvailable();
    void reap(bool block);
    void writeAnswers();

    int rows_;
    int columns_;
    int master_ = -1;
    int slave_ = -1;       // kept open so the mode survives the program's exit
    int outputPipe_ = -1;  // read end of the captured standard output
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
    struct termios modeAtStart_ {};
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    CursorShape cursorShape_ = CursorShape::Block;
    int bells_ = 0;
    std::string answers_;  // replies of the emulator to the program's queries
    std::string capturedOutput_;
    std::string terminalBytes_;
};

// The text without its trailing blanks.
std::string trimTrailingBlanks(std::string_view text);
