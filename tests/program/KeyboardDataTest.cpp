// "KYBD:" as the data file, typed on the terminal the program runs on: Enter
// sends a CR alone, and the values of the line are read at once, without
// waiting for a key behind it.
#include <gtest/gtest.h>

#include "output/FaultRun.h"
#include "support/TerminalHarness.h"

namespace {

using namespace fault;

TEST(KeyboardData, EnterEndsTheLastValueAtOnce) {
    constexpr RunShape kShape{1, 5, 2};
    ScratchFolder folder;
    writeInputFiles(folder.path, kShape);
    TerminalStart start;
    start.program = VARDELM_BINARY;
    start.workingDirectory = folder.path;
    TerminalHarness terminal(start);
    ASSERT_TRUE(terminal.waitForText("DATA MATRIX? "));
    std::string replies = repliesFor(kShape, "STATS.TXT", "CORR.TXT", "KYBD:");
    replies.resize(replies.size() - 2);  // the answer to the closing question comes later
    terminal.sendKeys(replies);
    // The values of the data file, typed as one line.
    std::string values = folder.read("DATA.TXT");
    values.resize(values.size() - 2);
    terminal.sendKeys(values + "\r");
    ASSERT_TRUE(terminal.waitForText("Do you wish another analysis [Y/N]?"));
    terminal.sendKeys("N\r");
    EXPECT_EQ(terminal.waitForExit(), 0);

    // The same values from the file.
    ScratchFolder reference;
    writeInputFiles(reference.path, kShape);
    ASSERT_EQ(runProgramInChild(reference.path, repliesFor(kShape)).status, 0);
    EXPECT_EQ(folder.read("STATS.TXT"), reference.read("STATS.TXT"));
    EXPECT_EQ(folder.read("CORR.TXT"), reference.read("CORR.TXT"));
}

}  // namespace
