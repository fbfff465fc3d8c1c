// Prompts and replies that end exactly at the last column, and a reply
// longer than the whole text area, on narrow terminals. The cursor waits
// behind a filled row until the next character or Enter, so a line end made
// there gives no empty row and nothing scrolls before a character needs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProgramDialogue.h"

using namespace program;
namespace k = program::keys;

namespace {

class NarrowReply : public DialogueRun {};

// 13 columns: "DATA MATRIX? " fills its row, the banner takes rows 1 to 20,
// so with 22 rows the prompt fills row 21, the text area's last.
TEST_F(NarrowReply, PromptAndReplyFillingTheLastRow) {
    TerminalHarness& terminal = startOnTerminal(22, 13);
    banner(d);
    // Nothing scrolls before a key; Enter alone leaves one empty row, the
    // one of the line end that follows.
    ASSERT_TRUE(d.ask(kDataPrompt, ""));
    d.script.writeLine("");
    d.script.prompt(kDistancePrompt);  // 34 characters: the reply starts in column 9 of its third row
    ASSERT_TRUE(d.showsScript());
    terminal.sendKeys("DIST.");
    d.script.echo("DIST.");
    ASSERT_TRUE(terminal.waitUntil([&] { return d.screenIsScriptRows(); }, "the reply up to column 13"));
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{21, 13}));
    // The row is full only now: the next character scrolls.
    terminal.sendKeys("TXT");
    d.script.echo("TXT");
    ASSERT_TRUE(terminal.waitUntil([&] { return d.screenIsScriptRows(); }, "the reply on the next row"));
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{21, 4}));
    terminal.sendKeys(d.enterKey);
    d.script.lineEnd();
    d.script.writeLine("");
    d.script.prompt(kStatisticsPrompt);
    EXPECT_TRUE(d.showsScript());
}

// 10 columns by 4 rows: the 40-character reply, starting in column 4 behind
// "DATA MATRIX? ", runs over five rows of a text area of three.
TEST_F(NarrowReply, ReplyLongerThanTheTextAreaIsEditedOnTheScreen) {
    TerminalHarness& terminal = startOnTerminal(4, 10);
    ASSERT_TRUE(terminal.waitForRow(3, "X?"));
    const std::string reply =
        "abcdefghij"
        "klmnopqrst"
        "uvwxyzABCD"
        "EFGHIJKLMN";
    terminal.sendKeys(reply);
    const std::vector<std::string> atTheEnd{"rstuvwxyzA", "BCDEFGHIJK", "LMN", ""};
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.screenRows() == atTheEnd; }, "the end of the reply"));
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{3, 4}));
    terminal.sendKeys(k::kHome + "0");
    const std::vector<std::string> atTheStart{"   0bcdefg", "hijklmnopq", "rstuvwxyzA", ""};
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.screenRows() == atTheStart; }, "the start of the reply"));
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{1, 5}));
    terminal.sendKeys(k::kEnd + "!");
    const std::vector<std::string> endAgain{"rstuvwxyzA", "BCDEFGHIJK", "LMN!", ""};
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.screenRows() == endAgain; }, "the end of the reply again"));
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{3, 5}));
}

}  // namespace
