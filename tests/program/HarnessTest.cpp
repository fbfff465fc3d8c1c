// The harness itself, proven on small shell commands before the program's
// own tests rely on it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/RedirectedRun.h"
#include "support/TerminalHarness.h"

namespace {

// Wraps a script as "/bin/sh -c", so a test can dictate exactly what the child process writes,
// reads or changes and then check the harness's account of it. The result is a plain value: tests
// that need an environment, a folder, redirected streams or fewer privileges set those fields
// before handing it to TerminalHarness.
TerminalStart shell(std::string script, int rows = 25, int columns = 80) {
    TerminalStart start;
    start.program = "/bin/sh";
    start.arguments = {"-c", std::move(script)};
    start.rows = rows;
    start.columns = columns;
    return start;
}

TEST(HarnessTerminal, ShowsTextPlacedByCursorMovementAsUtf8) {
    // The raw string leaves the backslashes to the shell's printf, which turns \303\266 and
    // \342\230\272 into the UTF-8 bytes of "ö" and "☺".
    TerminalHarness terminal(shell(R"(printf '\033[2J\033[3;5Hhello\033[5;1Hw\303\266rld \342\230\272  ')"));
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(terminal.rowText(3), "    hello");
    EXPECT_EQ(terminal.rowText(5), "wörld ☺");
    // With false the trailing blanks stay: the text fills 7 columns, so 73 of the 80 remain.
    EXPECT_EQ(terminal.rowText(5, false), "wörld ☺" + std::string(73, ' '));
    EXPECT_EQ(terminal.rowText(1), "");
    // Seven characters and two written blanks put the cursor in column 10, though the trimmed row
    // text doesn't show those blanks.
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{5, 10}));
    EXPECT_TRUE(terminal.screenContains("hello"));
    EXPECT_NE(terminal.screenDump().find("  3 |    hello "), std::string::npos) << terminal.screenDump();
}

TEST(HarnessTerminal, TypesKeysAndReportsTheExitStatus) {
    TerminalHarness terminal(shell(R"(printf 'name? '; read answer; echo "got:$answer"; exit 7)"));
    // Keys sent before the prompt could be echoed ahead of it, and row 1 would then read
    // differently.
    ASSERT_TRUE(terminal.waitForText("name?"));
    terminal.sendKeys("abc\r");
    ASSERT_TRUE(terminal.waitForRow(2, "got:abc"));
    EXPECT_EQ(terminal.rowText(1), "name? abc");
    EXPECT_EQ(terminal.waitForExit(), 7);
}

TEST(HarnessTerminal, GivesTheChosenSizeEnvironmentAndFolder) {
    ScratchFolder folder;
    // ${LINES-none} prints "none" only if LINES is unset; an empty value would leave nothing
    // there.
    TerminalStart start = shell(R"(stty size; echo "$TERM $LANG $EXTRA ${LINES-none}"; pwd)", 30, 100);
    start.environment = {{"EXTRA", "added"}};
    start.workingDirectory = folder.path;
    TerminalHarness terminal(start);
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(terminal.rows(), 30);
    EXPECT_EQ(terminal.columns(), 100);
    EXPECT_EQ(terminal.rowText(1), "30 100");
    EXPECT_EQ(terminal.rowText(2), "xterm-256color C.UTF-8 added none");
    EXPECT_EQ(terminal.rowText(3), std::filesystem::canonical(folder.path).string());
}

TEST(HarnessTerminal, StartsAProgramWithoutPrivileges) {
    TerminalStart start = shell("id -u");
    start.withoutPrivileges = true;
    TerminalHarness terminal(start);
    EXPECT_EQ(terminal.waitForExit(), 0);
    // Only the superuser has privileges to give up; any other user's program keeps that user's id.
    EXPECT_EQ(terminal.rowText(1), geteuid() == 0 ? "65534" : std::to_string(geteuid()));
}

TEST(HarnessTerminal, NoticesATerminalModeLeftChanged) {
    // The mode belongs to the terminal, not to the shell, so it can still be compared after the
    // exit.
    TerminalHarness changed(shell("stty raw -echo"));
    EXPECT_EQ(changed.waitForExit(), 0);
    std::string changes = changed.terminalModeChanges();
    EXPECT_NE(changes.find("ECHO cleared"), std::string::npos) << changes;
    EXPECT_NE(changes.find("ICANON cleared"), std::string::npos) << changes;
    EXPECT_NE(changes.find("ISIG cleared"), std::string::npos) << changes;

    // "stty -g" prints the settings in a form that stty takes back as an argument.
    TerminalHarness restored(shell("saved=$(stty -g); stty raw -echo; stty \"$saved\""));
    EXPECT_EQ(restored.waitForExit(), 0);
    EXPECT_EQ(restored.terminalModeChanges(), "");
}

TEST(HarnessTerminal, FollowsCursorVisibilityShapeAndBells) {
    // The read holds the script between the two states, so the first can be checked before the
    // second overwrites it.
    TerminalHarness terminal(shell(R"(printf '\033[?25l\033[4 q\a\a'; read x; printf '\033[?25h\033[2 q\a')"));
    // The bells come last in the first printf; once both have arrived, the cursor sequences before
    // them have been handled too.
    ASSERT_TRUE(terminal.waitForBells(2));
    EXPECT_FALSE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursorShape(), CursorShape::Underline);
    terminal.sendKeys("\r");
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursorShape(), CursorShape::Block);
    // The count runs from the start of the program: two bells before the key and one after it.
    EXPECT_EQ(terminal.bells(), 3);
}

TEST(HarnessTerminal, AnswersAProgramThatAsksForTheCursorPosition) {
    // The answer has no line end, so line mode would hold it back, and echo would put it on the
    // screen. It is six bytes long, ESC [ 3 ; 7 R, hence count=6.
    TerminalHarness terminal(
        shell(R"(stty raw -echo; printf '\033[3;7H\033[6n'; r=$(dd bs=1 count=6 2>/dev/null); stty sane; )"
              R"(printf '\033[1;1H'; printf '%s' "$r" | od -An -c)"));
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(terminal.rowText(1), " 033   [   3   ;   7   R");
}

TEST(HarnessTerminal, CapturesStandardOutputWhileKeysComeFromTheTerminal) {
    TerminalStart start = shell(R"(printf 'ready\n'; read x; echo "out:$x")");
    start.captureStandardOutput = true;
    TerminalHarness terminal(start);
    ASSERT_TRUE(terminal.waitForOutput("ready"));
    terminal.sendKeys("abc\r");
    EXPECT_EQ(terminal.waitForExit(), 0);
    // The line ends are bare "\n" because captured output does not pass through the terminal,
    // which would add a carriage return.
    EXPECT_EQ(terminal.capturedOutput(), "ready\nout:abc\n");
    EXPECT_EQ(terminal.rowText(1), "abc");  // the terminal's own echo
}

TEST(HarnessTerminal, ReadsStandardInputFromBytes) {
    TerminalStart start = shell(R"(read x; echo "got:$x"; [ -t 0 ] || echo "not a terminal")");
    // The shell takes only the first line, so "rest" is input that nobody reads.
    start.standardInput = "hi\nrest";
    TerminalHarness terminal(start);
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(terminal.rowText(1), "got:hi");
    EXPECT_EQ(terminal.rowText(2), "not a terminal");
}

TEST(HarnessTerminal, FailsAWaitWithAScreenDumpInsteadOfHanging) {
    TerminalHarness waiting(shell("echo visible; sleep 30"));
    ASSERT_TRUE(waiting.waitForText("visible"));
    EXPECT_NONFATAL_FAILURE(waiting.waitForText("never", Milliseconds{100}), "  1 |visible");
    // The macro demands exactly one failure, so the inner EXPECT_EQ must hold: the wait reports
    // the timeout itself and still returns kTimedOut.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(waiting.waitForExit(Milliseconds{100}), kTimedOut), "did not end in time");

    // A program that has ended makes a wait fail at once, not at its deadline.
    TerminalHarness ended(shell("echo done"));
    EXPECT_EQ(ended.waitForExit(), 0);
    EXPECT_NONFATAL_FAILURE(ended.waitForText("never", Milliseconds{60000}), "ended with status 0");
}

TEST(HarnessTerminal, KillsAProgramStillRunningWhenDestroyed) {
    pid_t pid;
    {
        TerminalHarness terminal(shell("echo started; sleep 30"));
        ASSERT_TRUE(terminal.waitForText("started"));
        pid = terminal.pid();
    }
    // Signal 0 only asks whether the process exists. A killed child that has not been waited for
    // still counts as existing, so ESRCH also proves that the destructor collected it.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(HarnessTerminal, PressesAKeyUntilAProgramThatDiscardsTypeAheadEnds) {
    // Reads one key only after discarding what was typed during a pause.
    TerminalHarness terminal(
        shell("stty raw -echo; echo ready; sleep 0.3; "
              "dd bs=1 count=1000 iflag=nonblock of=/dev/null 2>/dev/null; "
              "dd bs=1 count=1 of=/dev/null 2>/dev/null; stty sane; exit 3"));
    // "ready" is printed after stty, so from here on a key reaches the script without waiting for
    // Enter.
    ASSERT_TRUE(terminal.waitForText("ready"));
    EXPECT_EQ(terminal.pressKeyUntilExit(), 3);
}

TEST(HarnessRedirectedRun, FeedsInputCapturesBothOutputsAndTheStatus) {
    RedirectedRun run;
    run.program = "/bin/sh";
    run.arguments = {"-c", "cat; printf err >&2; exit 3"};
    // The explicit length keeps the zero byte and the "c" behind it; a plain literal would end at
    // "b".
    run.input = std::string("a\r\nb\0c", 6);
    RedirectedResult result = runRedirected(run);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.output, run.input);
    EXPECT_EQ(result.errorOutput, "err");
}

TEST(HarnessRedirectedRun, FeedsInputThroughAPipe) {
    RedirectedRun run;
    run.program = "/bin/sh";
    run.arguments = {"-c", "[ -p /dev/stdin ] && echo pipe; cat"};
    // This is more than a Linux pipe holds by default, so input must be fed while output is
    // drained, or both sides would block.
    run.input = std::string(200000, 'x');
    run.inputThroughPipe = true;
    RedirectedResult result = runRedirected(run);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "pipe\n" + run.input);

    run.arguments = {"-c", "head -c 3"};  // stops reading long before the input ends
    result = runRedirected(run);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "xxx");
}

TEST(HarnessRedirectedRun, ReadsAnInputFileInTheWorkingFolderWithoutATerminal) {
    ScratchFolder folder;
    folder.write("IN.TXT", "line\n");
    RedirectedRun run;
    run.program = "/bin/sh";
    // Opening /dev/tty fails without a controlling terminal. The parentheses confine the failed
    // exec to a subshell, as it would otherwise end the whole script.
    run.arguments = {"-c", "cat; pwd; if (exec 3</dev/tty) 2>/dev/null; then echo tty; else echo no tty; fi"};
    run.workingDirectory = folder.path;
    run.inputFile = folder.file("IN.TXT");
    RedirectedResult result = runRedirected(run);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "line\n" + std::filesystem::canonical(folder.path).string() + "\nno tty\n");
}

TEST(HarnessRedirectedRun, KillsAProgramThatOutlivesItsDeadline) {
    RedirectedRun run;
    run.program = "/bin/sh";
    // exec puts sleep in the shell's place, so no separate child is left holding the output open
    // after the kill.
    run.arguments = {"-c", "echo partial; exec sleep 30"};
    run.timeout = Milliseconds{300};
    RedirectedResult result;
    EXPECT_NONFATAL_FAILURE(result = runRedirected(run), "did not end in time");
    EXPECT_EQ(result.exitStatus, kTimedOut);
    EXPECT_EQ(result.output, "partial\n");
}

TEST(HarnessRedirectedRun, KeepsStandardOutputOnATerminalWhenAsked) {
    RedirectedRun run;
    run.program = "/bin/sh";
    // Standard input carries the bytes of run.input, so stty has to ask the controlling terminal
    // for the size.
    run.arguments = {"-c", "read x; echo \"got:$x\"; stty size </dev/tty"};
    run.input = "hi\n";
    run.outputOnTerminal = true;
    run.rows = 15;
    run.columns = 40;
    RedirectedResult result = runRedirected(run);
    EXPECT_EQ(result.exitStatus, 0);
    // The screen has one entry per row, counted from 0, unlike rowText, which counts from 1.
    ASSERT_EQ(result.screen.size(), 15u);
    EXPECT_EQ(result.screen[0], "got:hi");
    EXPECT_EQ(result.screen[1], "15 40");
}

}  // namespace
