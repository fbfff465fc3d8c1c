// What a terminal shows while the simulations run. The screen is drawn at
// most every 20 ms; a drawing shows the screen that stood until then, so a
// run that stands still between its simulations shows each one's processing
// row, the simulation numbers rising, and not only the clearings between
// them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "output/FaultRun.h"
#include "support/TerminalHarness.h"

namespace {

using namespace fault;

const std::string kProcessing = " Processing simulation number ";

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

// The distance file is a named pipe, read anew for every simulation: each
// reading waits until the test writes the matrix, and the test writes it
// only a while after the program began to wait, when more than the redraw
// interval has passed since the program last drew. The clearing after the
// simulation's processing row then draws that row, and while the next
// reading waits for its matrix the terminal goes on showing it. However fast
// or slow the machine, the row of every simulation but the last (which the
// closing messages follow at once) is seen, in order.
TEST(ProcessingDisplay, ShowsEverySimulationsProcessingRowWhileTheNextOneWaits) {
    const RunShape shape{5, 7, 1};
    ScratchFolder folder;
    writeInputFiles(folder.path, shape);
    // Without the blank and line end after the last distance, the reading
    // ends only at the end of the data, when the test has closed the pipe:
    // no later reading can open it while this matrix is being written.
    std::string matrix = folder.read("DIST.TXT");
    matrix.erase(matrix.find_last_not_of(" \r\n") + 1);
    const std::string pipe = folder.file("DIST.TXT");
    ASSERT_EQ(::unlink(pipe.c_str()), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    TerminalStart start;
    start.program = VARDELM_BINARY;
    start.workingDirectory = folder.path;
    TerminalHarness terminal(start);
    ASSERT_TRUE(
        terminal.waitUntil([&] { return !terminal.terminalModeChanges().empty(); }, "the program's terminal mode"));
    std::string replies = repliesFor(shape);
    replies.erase(replies.size() - 2);  // the closing answer waits for the end of the run
    terminal.sendKeys(replies);

    for (int simulation = 1; simulation <= shape.simulations; ++simulation) {
        SCOPED_TRACE("simulation " + std::to_string(simulation));
        // The row of the simulation before shows once its reading of the
        // pipe is over and closed.
        if (simulation > 1) {
            std::optional<int> shown;
            ASSERT_TRUE(terminal.waitUntil(
                [&] {
                    shown = shownSimulation(terminal);
                    return shown == simulation - 1;
                },
                "the processing row of simulation " + std::to_string(simulation - 1)))
                << "shown: " << (shown ? std::to_string(*shown) : "no processing row");
        }
        // A pipe opens for writing without waiting only while its reader
        // is there: the program is waiting for this simulation's matrix.
        int writer = -1;
        ASSERT_TRUE(
            terminal.waitUntil([&] { return (writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
                               "the program reading the distance file"));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));  // well beyond the redraw interval
        if (simulation > 1) {
            EXPECT_EQ(shownSimulation(terminal), simulation - 1) << "while the program waits";
        }
        EXPECT_EQ(::write(writer, matrix.data(), matrix.size()), static_cast<ssize_t>(matrix.size()));
        ::close(writer);
    }
    ASSERT_TRUE(terminal.waitForRow(6, "Do you wish another analysis [Y/N]?"));
    terminal.sendKeys("N\r");
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(linesOf(folder.read("CORR.TXT")).size(), static_cast<std::size_t>(shape.simulations));
}

}  // namespace
