// Complete analyses: the processing lines, the closing screen and the bytes
// both result files receive, including runs that fail after some simulations
// were finished.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/RedirectedRun.h"
#include "support/TerminalHarness.h"

namespace {

// Five species on a line, d(a, b) = |a - b|; limits 0, 1.5, 5 give class 1
// the four neighbouring pairs and class 2 the six others. The expected
// fields were worked out in double precision with the textbook formulas.
const std::string kData = "1 2 3 4 10\n2 7 1 8 2\n";
// Row a, column b holds |a - b|, so the diagonal is 0 and the matrix is symmetric.
const std::string kDistances = "0 1 2 3 4\n1 0 1 2 3\n2 1 0 1 2\n3 2 1 0 1\n4 3 2 1 0\n";
// One line per class: Moran's I, its standard deviation and the z score. The deviations of 1 2 3 4
// 10 from their mean 4 are -3 -2 -1 0 6, with squares adding up to 50. The neighbours' products
// add up to 8, so class 1 gives 5/4 * 8/50 = 0.200; the other six pairs add up to -33, so class 2
// gives 5/6 * -33/50 = -0.550.
const std::string kSimulation1Statistics = "   0.200   0.258   1.742\r\n  -0.550   0.172  -1.742\r\n";
const std::string kSimulation2Statistics = "  -1.042   0.457  -1.734\r\n   0.278   0.304   1.734\r\n";
const std::string kSimulation1Correlogram = "  0.200  -0.550 \r\n";
const std::string kSimulation2Correlogram = " -1.042   0.278 \r\n";

// The replies in the order of the questions: four file names, 2 simulations, 5 species, 2 classes,
// the three limits 0, 1.5 and 5, and N to the closing question. Two classes need three limits, so
// a change of the class count must change the limits too, or the later replies answer the wrong
// questions.
std::string answers(const std::string& data = "data.txt", const std::string& distances = "dist.txt",
                    const std::string& statistics = "stat.txt", const std::string& correlograms = "corr.txt") {
    return data + "\r" + distances + "\r" + statistics + "\r" + correlograms + "\r2\r5\r2\r0\r1.5\r5\rN\r";
}

// The scratch folder is the run's working directory, so the plain names in the replies are found
// and created there.
RedirectedResult runBatch(const ScratchFolder& folder, const std::string& input) {
    RedirectedRun run;
    run.program = VARDELM_BINARY;
    run.workingDirectory = folder.path;
    run.input = input;
    return runRedirected(run);
}

void writeSample(const ScratchFolder& folder) {
    folder.write("data.txt", kData);
    folder.write("dist.txt", kDistances);
}

TEST(CompleteRun, OnTheTerminalEndsWithTheClosingScreenAndBothFiles) {
    ScratchFolder folder;
    writeSample(folder);
    TerminalStart start;
    start.program = VARDELM_BINARY;
    start.workingDirectory = folder.path;
    TerminalHarness terminal(start);
    // Answered questions can leave their "? " on the screen, so the wait may be satisfied before
    // the next question appears. The short pump lets the program take the reply first.
    for (const char* reply : {"data.txt", "dist.txt", "stat.txt", "corr.txt", "2", "5"}) {
        ASSERT_TRUE(terminal.waitForText("? "));
        terminal.sendKeys(std::string(reply) + "\r");
        terminal.pump(Milliseconds{50});
    }
    // The class question stands on row 2 of a new screen, so waiting for that row cannot be
    // satisfied by text of the first screen.
    ASSERT_TRUE(terminal.waitForRow(2, "Number of distance classes in the correlograms?"));
    // The class count and its three limits are typed ahead in one go; the program takes them one
    // after another.
    terminal.sendKeys("2\r0\r1.5\r5\r");
    ASSERT_TRUE(terminal.waitForRow(6, "Do you wish another analysis [Y/N]?"));
    EXPECT_EQ(terminal.rowText(1), "Moran's statistics saved into a file...");
    EXPECT_EQ(terminal.rowText(2), "");
    EXPECT_EQ(terminal.rowText(3), "Correlograms printed into a file...");
    EXPECT_EQ(terminal.rowText(4), "");
    EXPECT_EQ(terminal.rowText(5), "");
    EXPECT_EQ(terminal.rowText(7), "?");
    // Column 3 is the place after the question mark and its blank, where the reply is typed.
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{7, 3}));
    // Y ends the process with status 0, just as N does in the redirected runs, and leaves the
    // first row blank.
    terminal.sendKeys("y\r");
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(terminal.rowText(1), "");
    EXPECT_EQ(terminal.terminalModeChanges(), "");
    EXPECT_EQ(folder.read("stat.txt"), kSimulation1Statistics + kSimulation2Statistics);
    EXPECT_EQ(folder.read("corr.txt"), kSimulation1Correlogram + kSimulation2Correlogram);
}

TEST(CompleteRun, BatchRunWritesAProcessingLineForEveryClass) {
    ScratchFolder folder;
    writeSample(folder);
    const RedirectedResult result = runBatch(folder, answers());
    EXPECT_EQ(result.exitStatus, 0);
    // The text written for one class of simulation 1. With two classes it must occur twice in a
    // row and not three times.
    const std::string block = "\r\n\r\n Processing simulation number 1 \r\n" + std::string(50, ' ') + "\r\n";
    const std::string block2 = "\r\n\r\n Processing simulation number 2 \r\n" + std::string(50, ' ') + "\r\n";
    EXPECT_NE(result.output.find(block + block), std::string::npos);
    EXPECT_NE(result.output.find(block2 + block2), std::string::npos);
    EXPECT_EQ(result.output.find(block + block + block), std::string::npos);
    // The reply N is not echoed into redirected output, so the line end follows directly on the
    // last question's "? ".
    EXPECT_NE(result.output.find("Moran's statistics saved into a file...\r\n\r\nCorrelograms printed into a file..."
                                 "\r\n\r\n\r\nDo you wish another analysis [Y/N]?\r\n? \r\n"),
              std::string::npos);
    EXPECT_EQ(folder.read("stat.txt"), kSimulation1Statistics + kSimulation2Statistics);
    EXPECT_EQ(folder.read("corr.txt"), kSimulation1Correlogram + kSimulation2Correlogram);
}

TEST(CompleteRun, SecondRunAppendsBelowTheFirst) {
    ScratchFolder folder;
    writeSample(folder);
    ASSERT_EQ(runBatch(folder, answers()).exitStatus, 0);
    ASSERT_EQ(runBatch(folder, answers()).exitStatus, 0);
    const std::string statistics = kSimulation1Statistics + kSimulation2Statistics;
    const std::string correlograms = kSimulation1Correlogram + kSimulation2Correlogram;
    EXPECT_EQ(folder.read("stat.txt"), statistics + statistics);
    EXPECT_EQ(folder.read("corr.txt"), correlograms + correlograms);
}

TEST(CompleteRun, SameNameForBothFilesInterleavesEachSimulation) {
    ScratchFolder folder;
    writeSample(folder);
    // The two spellings differ only in case and must reach one file, which keeps the spelling
    // typed first. Its contents show that a simulation's statistics and correlogram are both
    // written before the next simulation's.
    ASSERT_EQ(runBatch(folder, answers("data.txt", "dist.txt", "all.txt", "ALL.TXT")).exitStatus, 0);
    EXPECT_EQ(folder.read("all.txt"),
              kSimulation1Statistics + kSimulation1Correlogram + kSimulation2Statistics + kSimulation2Correlogram);
}

TEST(CompleteRun, SimulationWithEqualValuesFailsAndKeepsTheFirst) {
    ScratchFolder folder;
    folder.write("data.txt", "1 2 3 4 10\n3 3 3 3 3\n");
    folder.write("dist.txt", kDistances);
    const RedirectedResult result = runBatch(folder, answers());
    EXPECT_EQ(result.exitStatus, 6);
    // The search stops before the address, which is no part of what this test fixes.
    EXPECT_NE(result.output.find("\r\nOverflow in module VARDELM2 at address "), std::string::npos);
    EXPECT_EQ(folder.read("stat.txt"), kSimulation1Statistics);
    EXPECT_EQ(folder.read("corr.txt"), kSimulation1Correlogram);
}

TEST(CompleteRun, CorrelogramFileThatCannotBeOpenedKeepsTheStatisticsLines) {
    ScratchFolder folder;
    writeSample(folder);
    // A folder bearing the file's name makes the opening fail whatever the user's rights are,
    // which withdrawn write permission would not do for root.
    ASSERT_EQ(mkdir(folder.file("corr.txt").c_str(), 0755), 0);
    const RedirectedResult result = runBatch(folder, answers());
    EXPECT_EQ(result.exitStatus, 75);
    EXPECT_NE(result.output.find("Path/File access error in module VARDELM2"), std::string::npos);
    EXPECT_EQ(folder.read("stat.txt"), kSimulation1Statistics);
}

// The distance file is a named pipe: the test gives the whole matrix to the
// first simulation's reading and, once the first simulation's statistics
// lines are in their file (so the first reading has closed the pipe), only
// part of it to the second reading.
TEST(CompleteRun, DistanceFileShortenedAfterTheFirstSimulationKeepsItsLines) {
    ScratchFolder folder;
    folder.write("data.txt", kData);
    ASSERT_EQ(mkfifo(folder.file("dist.txt").c_str(), 0644), 0);
    // Waits (with a deadline, so a run that never opens it cannot hang the
    // test) until the program opens the pipe, then writes the matrix.
    const auto giveThroughPipe = [&](const std::string& matrix) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        int pipe = -1;
        // Opening a pipe for writing without blocking fails as long as nobody has it open for
        // reading, so success means the program has begun to read.
        while ((pipe = open(folder.file("dist.txt").c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
            if (std::chrono::steady_clock::now() > deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Back to blocking mode, so that the write waits for room in the pipe instead of failing.
        fcntl(pipe, F_SETFL, 0);
        ssize_t written = ::write(pipe, matrix.data(), matrix.size());
        (void)written;
        // Closing the only writing end is what lets the program see the end of the file.
        close(pipe);
    };
    // The pipe needs its own thread because runBatch returns only when the program has ended, and
    // the program cannot end before it is fed.
    std::thread writer([&] {
        giveThroughPipe(kDistances);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // Without this wait the second opening could join the first reading, and the short matrix
        // would never reach a reading of its own. The size is compared because the file may exist
        // before its lines are in it.
        while (!(folder.exists("stat.txt") && folder.read("stat.txt").size() >= kSimulation1Statistics.size())) {
            if (std::chrono::steady_clock::now() > deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Two rows of five, 10 of the 25 distances: the second reading runs out and ends with
        // status 62.
        giveThroughPipe("0 1 2 3 4\n1 0 1 2 3\n");
    });
    const RedirectedResult result = runBatch(folder, answers());
    // The writer uses the folder and must have ended before either is destroyed; its deadlines see
    // to it that the join returns.
    writer.join();
    EXPECT_EQ(result.exitStatus, 62);
    EXPECT_NE(result.output.find("Input past end of file in module VARDELM2"), std::string::npos);
    EXPECT_EQ(folder.read("stat.txt"), kSimulation1Statistics);
    EXPECT_EQ(folder.read("corr.txt"), kSimulation1Correlogram);
}

TEST(CompleteRun, MissingDistanceFileIsReportedAfterTheDataFileWasRead) {
    ScratchFolder folder;
    // Two simulations of five species need 10 values. The distance file is missing as well, so
    // status 62 instead of 53 shows which file is read first.
    folder.write("data.txt", "1 2 3\n");  // too short: read first, so it fails before the distances
    EXPECT_EQ(runBatch(folder, answers()).exitStatus, 62);
    folder.write("data.txt", kData);
    const RedirectedResult result = runBatch(folder, answers());
    EXPECT_EQ(result.exitStatus, 53);
    // Neither result file is created by a run that fails while reading its input.
    EXPECT_FALSE(folder.exists("stat.txt"));
    EXPECT_FALSE(folder.exists("corr.txt"));
}

}  // namespace
