// What a terminal shows while the simulations run. The screen is drawn at
// most every 20 ms; a drawing shows the screen that stood until then, so a
// run long enough to watch shows its processing rows, the simulation numbers
// rising, and not only the clearings between them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "output/FaultRun.h"
#include "support/TerminalHarness.h"

namespace {

using namespace fault;

const std::string kProcessing = " Processing simulation number ";
const std::string kTail(3000, 'x');

// The simulation number of the processing row the terminal shows on row 3,
// when the rest of the screen is as a processing screen has it: two empty
// rows above, nothing below.
std::optional<int> shownSimulation(const TerminalHarness& terminal) {
    const std::vector<std::string> rows = terminal.screenRows();
    const std::string& row = rows[2];
    if (row.rfind(kProcessing, 0) != 0) return std::nullopt;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i != 2 && !rows[i].empty()) return std::nullopt;
    const std::string digits = row.substr(kProcessing.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoi(digits);
}

TEST(ProcessingDisplay, LongRunShowsItsProcessingRowsWithRisingNumbers) {
    // The tables allow at most 2,047 simulations of 7 species in 7 classes.
    const RunShape shape{2000, 7, 1};
    ScratchFolder folder;
    writeInputFiles(folder.path, shape);
    // Every distance followed by text that the reader skips (whatever follows
    // a number inside an item is ignored), so that each simulation's reading
    // of the matrix takes a while, as a large matrix's would.
    std::string distances;
    for (int a = 1; a <= shape.species; ++a) {
        for (int b = 1; b <= shape.species; ++b) distances += std::to_string(a > b ? a - b : b - a) + kTail + ' ';
        distances += "\r\n";
    }
    folder.write("DIST.TXT", distances);
    TerminalStart start;
    start.program = VARDELM_BINARY;
    start.workingDirectory = folder.path;
    TerminalHarness terminal(start);
    ASSERT_TRUE(
        terminal.waitUntil([&] { return !terminal.terminalModeChanges().empty(); }, "the program's terminal mode"));
    std::string replies = repliesFor(shape);
    replies.erase(replies.size() - 2);  // the closing answer waits for the end of the run
    terminal.sendKeys(replies);

    const Milliseconds patience = kPatience * 12;
    const std::string closing = "Do you wish another analysis [Y/N]?";
    // Every processing row seen, until the closing question stands.
    std::vector<int> seen;
    ASSERT_TRUE(terminal.waitUntil(
        [&] {
            const std::optional<int> shown = shownSimulation(terminal);
            if (shown && (seen.empty() || seen.back() != *shown)) seen.push_back(*shown);
            return terminal.rowText(6) == closing;
        },
        "the closing question", patience));
    ASSERT_GE(seen.size(), 3u) << "processing rows seen during the run";
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_GE(seen.front(), 1);
    EXPECT_LE(seen.back(), shape.simulations);
    terminal.sendKeys("N\r");
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(linesOf(folder.read("CORR.TXT")).size(), 2000u);
}

}  // namespace
