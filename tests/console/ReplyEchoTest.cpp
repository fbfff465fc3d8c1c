/*
 * Writes a prompt on a screen of five columns and redraws a reply behind it, checking the rows and
 * the cursor after the draws. The echo is started once the prompt is written and before the first
 * draw, because the reply begins at the cursor. Each draw passes the whole reply and the position
 * in it, while the same screen and echo carry over, so the steps of a test build on the scrolling
 * done before them.
 */
#include "classic/console/ReplyEcho.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vardelm;

namespace {

// Rows are numbered from 1 and include the bottom one below the text area, so the comparisons also
// show that scrolling leaves it blank.
std::vector<std::string> rowsOf(const ScreenModel& screen) {
    std::vector<std::string> rows;
    for (int row = 1; row <= screen.height; ++row) rows.emplace_back(rowBytes(screen, row));
    return rows;
}

// On a screen of five columns the column may be 6: the cursor then stands behind a full row and
// has not yet moved to the next.
struct Cursor {
    int row;
    int column;
    bool operator==(const Cursor&) const = default;
};

Cursor cursorOf(const ScreenModel& screen) { return {screen.row, screen.column}; }

// 5 columns, text area rows 1 to 3.
ScreenModel smallScreen(const std::string& written) {
    ScreenModel screen = makeScreen(5, 4);
    putCharacters(screen, written);
    return screen;
}

// The wrap is put off until something is typed. Had the cursor already moved to row 2, the line
// end would take it on to row 3.
TEST(ReplyEcho, PromptFillingItsRowKeepsTheCursorBehindItUntilAKey) {
    ScreenModel screen = smallScreen("abcde");
    ReplyEcho echo = startReplyEcho(screen);
    drawReplyEcho(screen, echo, "", 0);
    EXPECT_EQ(cursorOf(screen), (Cursor{1, 6}));
    lineEnd(screen);  // Enter alone: no empty row
    EXPECT_EQ(cursorOf(screen), (Cursor{2, 1}));
}

// Drawing an empty reply must not scroll. The x needs a row below the text area, so everything
// moves up by one and the reply starts again in column 1 of row 3.
TEST(ReplyEcho, PromptFillingTheLastRowScrollsOnlyWithTheFirstCharacter) {
    ScreenModel screen = smallScreen(
        "11111"
        "22222"
        "abcde");
    ReplyEcho echo = startReplyEcho(screen);
    drawReplyEcho(screen, echo, "", 0);
    EXPECT_EQ(rowsOf(screen), (std::vector<std::string>{"11111", "22222", "abcde", "     "}));
    EXPECT_EQ(cursorOf(screen), (Cursor{3, 6}));
    drawReplyEcho(screen, echo, "x", 1);
    EXPECT_EQ(rowsOf(screen), (std::vector<std::string>{"22222", "abcde", "x    ", "     "}));
    EXPECT_EQ(cursorOf(screen), (Cursor{3, 2}));
}

// The prompt takes two columns, so "abc" just fills row 3 and the d causes the scroll. The start
// of the reply moves with it from row 3 to row 2, which the last check confirms with column 3
// behind the prompt.
TEST(ReplyEcho, ReplyFillingTheLastRowScrollsOnlyWithTheNextCharacter) {
    ScreenModel screen = smallScreen(
        "11111"
        "22222"
        "? ");
    ReplyEcho echo = startReplyEcho(screen);
    drawReplyEcho(screen, echo, "abc", 3);
    EXPECT_EQ(rowsOf(screen), (std::vector<std::string>{"11111", "22222", "? abc", "     "}));
    EXPECT_EQ(cursorOf(screen), (Cursor{3, 6}));
    drawReplyEcho(screen, echo, "abcd", 4);
    EXPECT_EQ(rowsOf(screen), (std::vector<std::string>{"22222", "? abc", "d    ", "     "}));
    EXPECT_EQ(cursorOf(screen), (Cursor{3, 2}));
    drawReplyEcho(screen, echo, "abcd", 0);  // Home: the start is still on the screen
    EXPECT_EQ(cursorOf(screen), (Cursor{2, 3}));
}

// A reply of 20 characters after "? " needs five rows; the text area has three.
TEST(ReplyEcho, ReplyLongerThanTheTextAreaKeepsTheCursorsRowOnTheScreen) {
    const std::string reply = "abcdefghijklmnopqrst";
    ScreenModel screen = smallScreen("? ");
    ReplyEcho echo = startReplyEcho(screen);
    // Prompt and reply fill 22 cells, four full rows and two cells more, so the cursor is in
    // column 3 of the fifth row and rows three to five are shown.
    drawReplyEcho(screen, echo, reply, reply.size());
    EXPECT_EQ(rowsOf(screen), (std::vector<std::string>{"ijklm", "nopqr", "st   ", "     "}));
    EXPECT_EQ(cursorOf(screen), (Cursor{3, 3}));
    drawReplyEcho(screen, echo, reply, 0);  // Home
    // The prompt had scrolled away and is not drawn again; blanks hold its two columns so that the
    // reply keeps its place.
    EXPECT_EQ(rowsOf(screen), (std::vector<std::string>{"  abc", "defgh", "ijklm", "     "}));
    EXPECT_EQ(cursorOf(screen), (Cursor{1, 3}));
    drawReplyEcho(screen, echo, "Zbcdefghijklmnopqrst", 1);
    EXPECT_EQ(rowsOf(screen)[0], "  Zbc");
    EXPECT_EQ(cursorOf(screen), (Cursor{1, 4}));
    // With 16 characters the cursor is behind cell 18, in column 4 of the fourth row. That row was
    // below the screen, so the view moves down by just one.
    drawReplyEcho(screen, echo, "Zbcdefghijklmnop", 16);  // the tail deleted, the cursor at the end
    EXPECT_EQ(rowsOf(screen), (std::vector<std::string>{"defgh", "ijklm", "nop  ", "     "}));
    EXPECT_EQ(cursorOf(screen), (Cursor{3, 4}));
    // Position 8 is cell 10 counted from 0, the first column of the third row, which is already
    // visible as screen row 2.
    drawReplyEcho(screen, echo, "Zbcdefghijklmnop", 8);  // inside the middle row: nothing moves
    EXPECT_EQ(rowsOf(screen), (std::vector<std::string>{"defgh", "ijklm", "nop  ", "     "}));
    EXPECT_EQ(cursorOf(screen), (Cursor{2, 1}));
}

}  // namespace
