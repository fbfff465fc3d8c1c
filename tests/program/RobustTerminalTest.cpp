// The whole program on terminals of odd sizes (one column, a text area of
// one row, very wide), with replies that fill, wrap and scroll the screen and
// are edited across rows. The screen model keeps every write inside its grid
// (the sanitizers would end the program otherwise), the run completes, and
// the terminal gets its settings back.
#include <gtest/gtest.h>

#include "output/FaultRun.h"
#include "support/TerminalHarness.h"

using namespace vardelm;

namespace {

using namespace fault;

struct Size {
    int rows;
    int columns;
};

class RobustTerminal : public testing::TestWithParam<Size> {};

TEST_P(RobustTerminal, RunsTheWholeAnalysis) {
    const RunShape shape{2, 6, 3};
    ScratchFolder folder;
    writeInputFiles(folder.path, shape);
    TerminalStart start;
    start.program = VARDELM_BINARY;
    start.workingDirectory = folder.path;
    start.rows = GetParam().rows;
    start.columns = GetParam().columns;
    TerminalHarness terminal(start);
    // Keys typed before the program has set up the terminal would be dropped.
    ASSERT_TRUE(
        terminal.waitUntil([&] { return !terminal.terminalModeChanges().empty(); }, "the program's terminal mode"));
    // A first reply typed far beyond the limit and edited across rows, then
    // erased with Ctrl-U (a lone Esc would join the next key); the rest as usual.
    const std::string overlong = std::string(300, 'x') + "\t\t\x1b[1;5D\x1b[D\x1b[D\x1b[3~\x1b[2~yy\x1b[H\x1b[F\x08";
    terminal.sendKeys(overlong + "\x15" + repliesFor(shape));
    EXPECT_EQ(terminal.waitForExit(Milliseconds{20000}), 0);
    EXPECT_EQ(terminal.terminalModeChanges(), "");
    EXPECT_EQ(linesOf(folder.read("STATS.TXT")).size(), 6u);
    EXPECT_EQ(linesOf(folder.read("CORR.TXT")).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RobustTerminal, testing::Values(Size{2, 1}, Size{3, 2}, Size{2, 300}, Size{200, 7}),
                         [](const auto& test) {
                             return std::to_string(test.param.rows) + "x" + std::to_string(test.param.columns);
                         });

}  // namespace
