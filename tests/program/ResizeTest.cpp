// Terminals resized while the program runs. The screen keeps the size the
// terminal had at start; after a resize the program sets its scrolling
// region again and draws the screen anew. A larger terminal shows the whole
// screen in its top left corner and nothing below the text area; a smaller
// one shows, in its rows 1 to R-1, the rows of the text area from the top
// down to the cursor's row (or the R-1 rows ending at the cursor's row) and
// the columns from the first (or the C columns ending at the cursor's).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output/FaultRun.h"
#include "support/ProgramDialogue.h"

using namespace program;

namespace {

class Resize : public DialogueRun {};

constexpr int kStartRows = 25;
constexpr int kStartColumns = 80;

// The model's cursor from the transcript: column W+1 shows in column W.
ScreenPosition modelCursor(const Transcript& script) {
    int used = 0;
    for (const auto& line : script.lines)
        used += std::max(1, static_cast<int>((line.size() + kStartColumns - 1) / kStartColumns));
    const auto length = static_cast<int>(script.lines.back().size());
    const int column = length > 0 && length % kStartColumns == 0 ? kStartColumns : length % kStartColumns + 1;
    return {std::min(used, kStartRows - 1), column};
}

struct View {
    std::vector<std::string> rows;
    ScreenPosition cursor;
};

// What a terminal of `rows` by `columns` shows of the 80 x 25 screen.
View viewOf(const Transcript& script, int rows, int columns) {
    const std::vector<std::string> screen = screenOf(script, kStartColumns, kStartRows);
    const ScreenPosition cursor = modelCursor(script);
    const int shownRows = std::min(kStartRows, rows) - 1;
    const int shownColumns = std::min(kStartColumns, columns);
    const int top = std::max(1, cursor.row - shownRows + 1);
    const int left = std::max(1, cursor.column - shownColumns + 1);
    View view;
    for (int row = 1; row <= rows; ++row) {
        std::string text;
        if (row <= shownRows) {
            const std::string& full = screen[static_cast<std::size_t>(top + row - 2)];
            if (static_cast<int>(full.size()) >= left)
                text = full.substr(static_cast<std::size_t>(left - 1), static_cast<std::size_t>(shownColumns));
        }
        view.rows.push_back(trimTrailingBlanks(text));
    }
    view.cursor = {cursor.row - top + 1, cursor.column - left + 1};
    return view;
}

bool showsView(TerminalHarness& terminal, const Transcript& script) {
    const View view = viewOf(script, terminal.rows(), terminal.columns());
    return terminal.waitUntil([&] { return terminal.screenRows() == view.rows && terminal.cursor() == view.cursor; },
                              "this screen, cursor at row " + std::to_string(view.cursor.row) + " column " +
                                  std::to_string(view.cursor.column) + ":\n" + rowsText(view.rows));
}

// Answers a question and checks the view before the reply and after its echo.
bool answer(TerminalHarness& terminal, Transcript& script, const std::string& prompt, const std::string& reply) {
    script.prompt(prompt);
    if (!showsView(terminal, script)) return false;
    terminal.sendKeys(reply);
    script.echo(reply);
    if (!showsView(terminal, script)) return false;
    terminal.sendKeys(keys::kEnter);
    script.lineEnd();
    return true;
}

TEST_F(Resize, AtAQuestionShrinkingAndGrowing) {
    addDataFile(folder);
    TerminalHarness& terminal = startOnTerminal();
    banner(d);
    Transcript& s = d.script;
    s.prompt(kDataPrompt);
    ASSERT_TRUE(showsView(terminal, s));

    terminal.resize(6, 40);  // rows 5 to 9 of the screen, 40 columns of them
    ASSERT_TRUE(showsView(terminal, s));
    terminal.sendKeys("DATA.TXT");
    s.echo("DATA.TXT");
    ASSERT_TRUE(showsView(terminal, s));
    terminal.sendKeys(keys::kEnter);
    s.lineEnd();
    s.writeLine("");
    ASSERT_TRUE(answer(terminal, s, kDistancePrompt, "DIST.TXT"));  // the view follows the cursor down

    terminal.resize(40, 100);
    s.writeLine("");
    ASSERT_TRUE(answer(terminal, s, kStatisticsPrompt, "STATS.TXT"));
    s.writeLine("");
    ASSERT_TRUE(answer(terminal, s, kCorrelogramPrompt, "CORR.TXT"));
    s.writeLine("");
    s.writeLine(kRule);
    s.writeLine("");
    for (const auto& [prompt, reply] : {std::pair{kSimulationsPrompt, "0"}, std::pair{kSpeciesPrompt, "2"}}) {
        ASSERT_TRUE(answer(terminal, s, prompt, reply));
        s.writeLine("");
    }
    s.writeLine("");
    s.clearScreen();
    s.writeLine("");
    s.prompt(kClassesPrompt);
    EXPECT_TRUE(showsView(terminal, s));
}

// 30 classes: 31 limits, one row each, scroll the text area while the
// terminal is made smaller and then larger than at start.
TEST_F(Resize, DuringTheLimitsWhileTheScreenScrolls) {
    const fault::RunShape shape{1, 31, 30};
    fault::writeInputFiles(folder.path, shape);
    TerminalHarness& terminal = startOnTerminal();
    Replies replies;
    replies.simulations = "1";
    replies.species = "31";
    ASSERT_TRUE(firstScreen(d, replies));
    Transcript& s = d.script;
    s.clearScreen();
    s.writeLine("");
    ASSERT_TRUE(answer(terminal, s, kClassesPrompt, "30"));
    s.writeLine("");
    s.writeLine("");
    s.writeLine(kLimitsHeading);
    std::vector<std::string> limits{"0"};
    for (int c = 1; c <= shape.classes; ++c) limits.push_back(std::to_string(c) + ".5");
    for (std::size_t i = 0; i < limits.size(); ++i) {
        if (i == 8) terminal.resize(10, 60);
        if (i == 24) terminal.resize(30, 90);
        ASSERT_TRUE(answer(terminal, s, kLimitPrompt, limits[i])) << "limit " << i + 1;
    }
    s.writeLine("");
    closingMessages(d);
    ASSERT_TRUE(answer(terminal, s, kLimitPrompt, "N"));
    EXPECT_EQ(terminal.waitForExit(), 0);
    expectTerminalRestored(terminal);
    EXPECT_EQ(fault::linesOf(folder.read("STATS.TXT")).size(), 30u);
}

}  // namespace
