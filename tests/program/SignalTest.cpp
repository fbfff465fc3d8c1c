// The hang-up and terminate signals, and the terminal going away, at every
// kind of moment: while a reply is typed, while the simulations are computed,
// while a simulation's lines wait for a pipe. The program always ends at once,
// the terminal that remains has its settings back, and the output files hold
// exactly the lines of the simulations that were finished.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "host/HostCalls.h"
#include "output/FaultRun.h"
#include "support/TerminalHarness.h"

using namespace vardelm;

namespace {

using namespace fault;

TerminalStart programIn(const ScratchFolder& folder) {
    TerminalStart start;
    start.program = VARDELM_BINARY;
    start.workingDirectory = folder.path;
    return start;
}

class Signal : public testing::TestWithParam<int> {};

std::string signalName(const testing::TestParamInfo<int>& info) {
    return info.param == SIGHUP ? "HangUp" : "Terminate";
}

TEST_P(Signal, DuringAReplyEndsTheRunAndRestoresTheTerminal) {
    ScratchFolder folder;
    writeInputFiles(folder.path, RunShape{1, 3, 1});
    TerminalHarness terminal(programIn(folder));
    ASSERT_TRUE(terminal.waitForText("DATA MATRIX? "));
    terminal.sendKeys("DATA.TXT\rDIS");
    ASSERT_TRUE(terminal.waitForText("PHYLOGENETIC DISTANCE MATRIX (W)? DIS"));
    ::kill(terminal.pid(), GetParam());
    EXPECT_EQ(terminal.waitForExit(), 128 + GetParam());
    EXPECT_EQ(terminal.terminalModeChanges(), "");
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_FALSE(folder.exists("STATS.TXT"));
}

// The signal comes while the program computes the second simulation: the
// program runs in a child of the test on the terminal, and raises the
// signal itself from inside its second opening of the distance file, so
// that no machine is too fast or too slow for it. The run ends at once, and
// the output files hold the first simulation whole.
int gSignal = 0;
int gDistanceOpenings = 0;

int signallingOpen(const char* path, const int flags, const mode_t mode) {
    if (std::string_view(path).ends_with("DIST.TXT") && ++gDistanceOpenings == 2) ::raise(gSignal);
    return realHostCalls().open(path, flags, mode);
}

TEST_P(Signal, DuringTheComputationKeepsTheFinishedSimulationsWhole) {
    const RunShape shape{127, 127, 126};  // the largest run the tables allow
    ScratchFolder folder;
    writeInputFiles(folder.path, shape);
    TerminalStart start = programIn(folder);
    start.body = [signal = GetParam()] {
        gSignal = signal;
        hostCalls().open = signallingOpen;
        char name[] = "VARDELM2.EXE";
        char* arguments[] = {name, nullptr};
        return runProgram(arguments);
    };
    TerminalHarness terminal(start);
    ASSERT_TRUE(terminal.waitForText("DATA MATRIX? "));
    terminal.sendKeys(repliesFor(shape));
    EXPECT_EQ(terminal.waitForExit(patience(Milliseconds{60000})), 128 + GetParam());
    EXPECT_EQ(terminal.terminalModeChanges(), "");

    ScratchFolder shorter;
    ::link(folder.file("DATA.TXT").c_str(), shorter.file("DATA.TXT").c_str());
    ::link(folder.file("DIST.TXT").c_str(), shorter.file("DIST.TXT").c_str());
    RunShape part = shape;
    part.simulations = 1;
    ASSERT_EQ(runProgramInChild(shorter.path, repliesFor(part)).status, 0);
    EXPECT_EQ(folder.read("STATS.TXT"), shorter.read("STATS.TXT"));
    EXPECT_EQ(folder.read("CORR.TXT"), shorter.read("CORR.TXT"));
}

// The statistics file is a named pipe that the test stops reading: the
// signal arrives while the second simulation's lines wait for room in the
// pipe. A write that cannot proceed does not hold the signal back: the
// program ends at once. The pipe holds the first simulation and the part of
// the second it took; the correlogram file holds the first simulation.
TEST_P(Signal, WhileAPipeTakesNoMoreEndsTheRunAtOnce) {
    const RunShape shape{3, 101, 100};  // 2600 bytes of statistics per simulation
    ScratchFolder folder;
    writeInputFiles(folder.path, shape);
    ASSERT_EQ(::mkfifo(folder.file("STATS.TXT").c_str(), 0644), 0);
    const int pipe = ::open(folder.file("STATS.TXT").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    ASSERT_EQ(::fcntl(pipe, F_SETPIPE_SZ, 4096), 4096);
    const auto waiting = [&] {
        int bytes = 0;
        return ::ioctl(pipe, FIONREAD, &bytes) == 0 ? bytes : -1;
    };

    TerminalHarness terminal(programIn(folder));
    ASSERT_TRUE(terminal.waitForText("DATA MATRIX? "));
    terminal.sendKeys(repliesFor(shape));
    // Written to a pipe in blocks of 512 bytes, the second simulation fills it.
    ASSERT_TRUE(
        terminal.waitUntil([&] { return waiting() > 4096 - 512; }, "a full pipe", patience(Milliseconds{30000})));
    ::kill(terminal.pid(), GetParam());
    EXPECT_EQ(terminal.waitForExit(), 128 + GetParam());
    EXPECT_EQ(terminal.terminalModeChanges(), "");

    std::string statistics;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe, buffer, sizeof buffer)) > 0;)
        statistics.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe);
    ScratchFolder shorter;
    writeInputFiles(shorter.path, shape);
    ASSERT_EQ(runProgramInChild(shorter.path, repliesFor(shape)).status, 0);
    const std::string reference = shorter.read("STATS.TXT");
    EXPECT_GT(statistics.size(), 2600u);
    EXPECT_LT(statistics.size(), 2u * 2600u);
    EXPECT_EQ(statistics, reference.substr(0, statistics.size()));
    EXPECT_EQ(folder.read("CORR.TXT"), firstLines(shorter.read("CORR.TXT"), 1));
}

INSTANTIATE_TEST_SUITE_P(HangUpAndTerminate, Signal, testing::Values(SIGHUP, SIGTERM), signalName);

// --- The terminal goes away ----------------------------------------------------

// The program on a terminal of its own; the test closes the terminal's
// other end while the program waits for the first reply. With the terminal
// as its controlling terminal the program gets the hang-up signal; without,
// its next read of a key fails. Either way it ends at once.
int runUntilTheTerminalGoesAway(const ScratchFolder& folder, bool controlling) {
    ChildStart start;
    start.program = VARDELM_BINARY;
    start.workingDirectory = folder.path;
    start.onTerminal = true;
    start.controllingTerminal = controlling;
    start.input = InputFrom::Terminal;
    start.output = OutputTo::Terminal;
    start.errors = OutputTo::Terminal;
    Child child = startChild(start);
    ::close(child.terminalSlave);
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + patience(Milliseconds{10000});
    // The renderer moves the cursor over blanks, so the prompt's words arrive apart.
    while (shown.find("MATRIX?") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        struct pollfd request {
            child.terminal, POLLIN, 0
        };
        if (::poll(&request, 1, 50) <= 0) continue;
        char buffer[1024];
        const ssize_t got = ::read(child.terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EAGAIN) continue;
        if (got <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    if (shown.find("MATRIX?") == std::string::npos) ADD_FAILURE() << "no first prompt: " << shown;
    ::close(child.terminal);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (::waitpid(child.pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end) ::usleep(10000);
    if (::waitpid(child.pid, &status, WNOHANG) == 0) {
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, &status, 0);
        return -1;
    }
    return exitStatusOf(status);
}

TEST(SignalTerminalGone, WhileAReplyIsAwaitedEndsTheProgram) {
    ScratchFolder folder;
    EXPECT_EQ(runUntilTheTerminalGoesAway(folder, true), 128 + SIGHUP);
    // Without the hang-up signal the keys have ended: 62, as at the end of
    // a redirected input.
    EXPECT_EQ(runUntilTheTerminalGoesAway(folder, false), 62);
    EXPECT_FALSE(folder.exists("STATS.TXT"));
}

}  // namespace
