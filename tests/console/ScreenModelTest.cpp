/*
 * Exercises the screen model alone, without a terminal: text goes in through writeItem or
 * putCharacters, lineEnd closes a row, and the tests read back rows, cursor and scroll count. Rows
 * and columns count from 1, and makeScreen takes the width before the height.
 */
#include <gtest/gtest.h>

#include <string>

#include "classic/console/ScreenModel.h"

using namespace vardelm;

namespace {

// In a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
// erased.
std::string trimmedRow(const ScreenModel& screen, int row) {
    std::string text(rowBytes(screen, row));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(ScreenModel, LineOfExactlyWidthGivesNoEmptyRow) {
    ScreenModel screen = makeScreen(10, 5);
    writeItem(screen, "0123456789");
    // The move to the next row waits for another character, so lineEnd goes from row 1 to row 2
    // and not to row 3.
    EXPECT_EQ(screen.column, 11);  // the W+1 state
    lineEnd(screen);
    EXPECT_EQ(screen.row, 2);
    EXPECT_EQ(screen.column, 1);
}

TEST(ScreenModel, CharacterAfterLastColumnContinuesOnNextRow) {
    ScreenModel screen = makeScreen(4, 5);
    putCharacters(screen, "abcdef");
    EXPECT_EQ(trimmedRow(screen, 1), "abcd");
    EXPECT_EQ(trimmedRow(screen, 2), "ef");
    EXPECT_EQ(screen.column, 3);
}

TEST(ScreenModel, ItemLongerThanColumnsLeftStartsOnNewRow) {
    ScreenModel screen = makeScreen(10, 5);
    writeItem(screen, "abcdef");
    writeItem(screen, "ghijk");  // 5 characters, 4 columns left
    EXPECT_EQ(trimmedRow(screen, 1), "abcdef");
    EXPECT_EQ(trimmedRow(screen, 2), "ghijk");
    writeItem(screen, "lmnop");  // exactly the 5 columns left: stays
    EXPECT_EQ(trimmedRow(screen, 2), "ghijklmnop");
}

TEST(ScreenModel, ItemLongerThanARowAtColumnOneIsSplit) {
    ScreenModel screen = makeScreen(4, 5);
    writeItem(screen, "abcdefg");
    EXPECT_EQ(trimmedRow(screen, 1), "abcd");
    EXPECT_EQ(trimmedRow(screen, 2), "efg");
}

TEST(ScreenModel, LineEndOnLastTextRowScrollsAndKeepsBottomRowBlank) {
    ScreenModel screen = makeScreen(6, 4);  // text area rows 1 to 3
    // The line ends after "three" and "four" each scroll by one row, which gives scrolledRows 2.
    for (const char* line : {"one", "two", "three", "four"}) {
        writeItem(screen, line);
        lineEnd(screen);
    }
    EXPECT_EQ(trimmedRow(screen, 1), "three");
    EXPECT_EQ(trimmedRow(screen, 2), "four");
    EXPECT_EQ(trimmedRow(screen, 3), "");
    EXPECT_EQ(trimmedRow(screen, 4), "");
    EXPECT_EQ(screen.row, 3);
    EXPECT_EQ(screen.scrolledRows, 2);
}

TEST(ScreenModel, ClearingBlanksEverythingAndHomesTheCursor) {
    ScreenModel screen = makeScreen(6, 4);
    // Ten characters at width 6 leave the cursor in row 2, column 5, so both coordinates must
    // change.
    putCharacters(screen, "abcdefghij");
    clearScreen(screen);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(trimmedRow(screen, row), "");
    EXPECT_EQ(screen.row, 1);
    EXPECT_EQ(screen.column, 1);
}

}  // namespace
