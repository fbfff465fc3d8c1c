// What the signals do besides the hang-up and terminate of a run on its
// terminal: signals that the caller set to be ignored (nohup) stay ignored;
// in a batch run Ctrl-C and Ctrl-\ on the terminal end the run as the
// terminate signal does; and a result file that is a named pipe is opened for
// writing only, so that the run waits for a reader, and a termination signal
// ends the wait (a pipe that stops taking lines: SignalTest.cpp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "host/HostCalls.h"
#include "output/FaultRun.h"
#include "support/TerminalHarness.h"

using namespace vardelm;

namespace {

using namespace fault;

constexpr RunShape kShape{3, 11, 10};

// --- Signals the caller ignores ----------------------------------------------

int gIgnored = 0;

// Opening the data file: the signal arrives in the middle of the run.
int signalledOpen(const char* path, int flags, mode_t mode) {
    if (std::strstr(path, "DATA.TXT") != nullptr) ::raise(gIgnored);
    return realHostCalls().open(path, flags, mode);
}

TEST(SignalDisposition, SignalsTheCallerIgnoresStayIgnored) {
    ScratchFolder referenceFolder;
    const Reference whole = referenceRun(referenceFolder.path, kShape);
    for (const int signalNumber : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        ScratchFolder folder;
        writeInputFiles(folder.path, kShape);
        gIgnored = signalNumber;
        const ProgramResult result = runProgramInChild(folder.path, repliesFor(kShape), [] {
            std::signal(gIgnored, SIG_IGN);
            hostCalls().open = signalledOpen;
        });
        EXPECT_EQ(result.status, 0) << "signal " << signalNumber;
        EXPECT_EQ(folder.read("STATS.TXT"), whole.statistics) << "signal " << signalNumber;
        EXPECT_EQ(folder.read("CORR.TXT"), whole.correlograms) << "signal " << signalNumber;
    }
}

// --- Ctrl-C and Ctrl-\ in a batch run -------------------------------------------

// The replies come from a file and the screen is the terminal; the distance
// file is a named pipe to which nothing is written, so the run waits at it.
TEST(SignalDisposition, InterruptAndQuitKeysEndABatchRun) {
    const struct {
        const char* key;
        int signalNumber;
    } keys[] = {{"\x03", SIGINT}, {"\x1c", SIGQUIT}};
    for (const auto& key : keys) {
        ScratchFolder folder;
        writeInputFiles(folder.path, kShape);
        ::unlink(folder.file("DIST.TXT").c_str());
        ASSERT_EQ(::mkfifo(folder.file("DIST.TXT").c_str(), 0644), 0);
        TerminalStart start;
        start.program = VARDELM_BINARY;
        start.workingDirectory = folder.path;
        start.standardInput = repliesFor(kShape);
        TerminalHarness terminal(start);
        // A writer can open the pipe once the run waits at it for one; the
        // run then waits for the distances.
        int writer = -1;
        ASSERT_TRUE(terminal.waitUntil(
            [&] { return (writer = ::open(folder.file("DIST.TXT").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
            "the run at the distance file"));
        terminal.sendKeys(key.key);
        EXPECT_EQ(terminal.waitForExit(), 128 + key.signalNumber) << "key " << key.signalNumber;
        ::close(writer);
        EXPECT_EQ(terminal.terminalModeChanges(), "");
        EXPECT_FALSE(folder.exists("STATS.TXT"));
    }
}

// --- A named pipe as the statistics file -------------------------------------------

int gOpening[2] = {-1, -1};  // the child tells the test here that it opens the pipe

int announcedOpen(const char* path, int flags, mode_t mode) {
    if (std::strstr(path, "STATS.TXT") != nullptr) {
        const char byte = 'o';
        if (::write(gOpening[1], &byte, 1) != 1) ::_exit(97);
    }
    return realHostCalls().open(path, flags, mode);
}

// No program reads the pipe: the run waits for a reader at the opening, as a
// shell redirection would, writes nothing anywhere meanwhile, and a terminate
// signal then ends it at once.
TEST(SignalDisposition, APipeWithoutReaderIsWaitedFor) {
    ScratchFolder folder;
    writeInputFiles(folder.path, kShape);
    ASSERT_EQ(::mkfifo(folder.file("STATS.TXT").c_str(), 0644), 0);
    ASSERT_EQ(::pipe(gOpening), 0);
    const ProgramResult result = runProgramInChild(folder.path, repliesFor(kShape), [] {
        hostCalls().open = announcedOpen;
        // The test's part, in a process of its own: once the run opens the
        // pipe, terminate it.
        if (::fork() == 0) {
            char byte = 0;
            if (::read(gOpening[0], &byte, 1) == 1) ::kill(::getppid(), SIGTERM);
            ::_exit(0);
        }
    });
    ::close(gOpening[0]);
    ::close(gOpening[1]);
    EXPECT_EQ(result.status, 128 + SIGTERM);
    EXPECT_FALSE(folder.exists("CORR.TXT"));
}

}  // namespace
