// Editing a reply with the keys of a terminal: each sequence is typed into
// the first question, the reply line and the cursor are checked before Enter,
// and the next question must follow under it.
#include <gtest/gtest.h>

#include "support/ProgramDialogue.h"

namespace {

using namespace program;
namespace k = program::keys;

// One row of the editing table: the keys typed into the empty first reply and what must stand
// there before Enter.
struct EditCase {
    // Becomes the last part of the test's name, so it holds letters and digits only and no two
    // rows may share it.
    const char* name;
    std::string keys;
    std::string shown;  // the reply line after the keys (UTF-8)
    // Counts characters from 0, not bytes: "café" is five bytes in UTF-8 but ends at position 4.
    int position;       // the editing position the cursor shows
    // The exact number of bells the keys must cause; rows that leave it out expect silence.
    int bells = 0;
};

// googletest finds this by the argument's type and prints the name in failure messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const EditCase& test, std::ostream* out) { *out << test.name; }

// The TEST_P takes its rows from the table below. The TEST_F tests on the same fixture run once
// and have no parameter, so GetParam() must not be called in them.
class ReplyEditing : public DialogueRunWithParam<EditCase> {};

TEST_P(ReplyEditing, ShowsTheEditedReplyAndTakesItWithEnter) {
    const EditCase& edit = GetParam();
    TerminalHarness& terminal = startOnTerminal();
    banner(d);
    d.script.prompt(kDataPrompt);
    // The keys go out only once the empty question stands, so that every row starts from the same
    // line and position.
    ASSERT_TRUE(d.showsScript());
    terminal.sendKeys(edit.keys);
    // A bell leaves no trace on the screen, so it is waited for by itself.
    if (edit.bells > 0) {
        ASSERT_TRUE(terminal.waitForBells(edit.bells));
    }
    d.script.echo(edit.shown);
    // The prompt and its "? " fill the first 13 columns of row 9, so position 0 is column 14;
    // after "abc" and a backspace, position 2 is column 16.
    ScreenPosition editing{9, 14 + edit.position};
    // The program hides the cursor while it redraws the line, so the screen
    // may show the line before the cursor is shown again.
    ASSERT_TRUE(terminal.waitUntil(
        [&] { return d.screenIsScriptRows() && terminal.cursor() == editing && terminal.cursorVisible(); },
        "row 9 to read \"" + kDataPrompt + "? " + edit.shown + "\" with the cursor shown at column " +
            std::to_string(editing.column)));
    // Enter is pressed wherever the editing left the cursor. In InsertMode that is position 2 of
    // "XYabc", and the script still expects the whole reply to stay on its row.
    terminal.sendKeys(k::kEnter);
    d.script.lineEnd();
    d.script.writeLine("");
    d.script.prompt(kDistancePrompt);
    EXPECT_TRUE(d.showsScript());
    // Compared after the next question has appeared, when all keys have been handled, so a bell
    // too many fails as well, also in the rows that expect none.
    EXPECT_EQ(terminal.bells(), edit.bells);
}

// A std::string, because a row may go on with a plain literal and two literals cannot be joined
// with +.
const std::string kAbc = "abc";

// Many rows end by typing X or Y, which shows both position and mode. In LeftEndsInsertMode, X
// makes "Xabc", Left goes back to 0 and Y replaces the X: "Yabc"; still inserting, it would give
// "YXabc". A tab fills up to the next multiple of eight: from position 2 it adds six blanks, and
// the X after it leaves the cursor at 9. Literals are split where a hex escape meets a letter such
// as c, which would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReplyEditing,
    testing::Values(
        EditCase{"Backspace", "abc\x7f", "ab", 2}, EditCase{"CtrlH", "abc\x08\x08", "a", 1},
        EditCase{"BackspaceAtStartDeletesAtThePosition", kAbc + k::kHome + "\x7f", "bc", 0},
        EditCase{"Delete", kAbc + k::kLeft + k::kLeft + k::kDelete, "ac", 1},
        EditCase{"DeleteAtTheEnd", kAbc + k::kDelete, "abc", 3},
        EditCase{"LeftAtStart", "ab" + k::kHome + k::kLeft + "X", "Xb", 1},
        EditCase{"RightInside", kAbc + k::kHome + k::kRight + "X", "aXc", 2},
        EditCase{"RightAtTheEndTypesABlank", "ab" + k::kRight + "c", "ab c", 4},
        EditCase{"HomeCsiH", kAbc + "\x1b[H" + "X", "Xbc", 1}, EditCase{"HomeSs3H", kAbc + "\x1bOH" + "X", "Xbc", 1},
        EditCase{"HomeCsi1Tilde", kAbc + "\x1b[1~" + "X", "Xbc", 1},
        EditCase{"HomeCsi7Tilde", kAbc + "\x1b[7~" + "X", "Xbc", 1},
        EditCase{"EndCsiF", kAbc + k::kLeft + k::kLeft + k::kLeft + "\x1b[F" + "X", "abcX", 4},
        EditCase{"EndSs3F", kAbc + k::kLeft + k::kLeft + k::kLeft + "\x1bOF" + "X", "abcX", 4},
        EditCase{"EndCsi4Tilde", kAbc + k::kLeft + k::kLeft + k::kLeft + "\x1b[4~" + "X", "abcX", 4},
        EditCase{"EndCsi8Tilde", kAbc + k::kLeft + k::kLeft + k::kLeft + "\x1b[8~" + "X", "abcX", 4},
        EditCase{"WordLeftFromTheEnd", "ab cd ef" + k::kWordLeft + "X", "ab cd Xf", 7},
        EditCase{"WordLeftTwice", "ab cd ef" + k::kWordLeft + k::kWordLeft + "X", "ab Xd ef", 4},
        EditCase{"WordLeftOverPunctuation", "ab.cd" + k::kWordLeft + "X", "ab.Xd", 4},
        EditCase{"WordLeftToTheStart", "ab cd" + k::kWordLeft + k::kWordLeft + k::kWordLeft + "X", "Xb cd", 1},
        EditCase{"WordRight", "ab cd ef" + k::kHome + k::kWordRight + "X", "ab Xd ef", 4},
        EditCase{"WordRightFromInsideAWord", "abc def" + k::kHome + k::kRight + k::kWordRight + "X", "abc Xef", 5},
        EditCase{"WordRightOverPunctuation", "ab..cd" + k::kHome + k::kWordRight + "X", "ab..Xd", 5},
        EditCase{"WordRightPastTheLastWord",
                 "ab cd ef" + k::kHome + k::kWordRight + k::kWordRight + k::kWordRight + "X", "ab cd efX", 9},
        EditCase{"CtrlEndDeletesToTheEnd", "abcdef" + k::kHome + k::kRight + k::kRight + k::kDeleteToEnd, "ab", 2},
        EditCase{"OvertypeIsTheStartingMode", kAbc + k::kHome + "XY", "XYc", 2},
        EditCase{"InsertMode", kAbc + k::kHome + k::kInsert + "XY", "XYabc", 2},
        EditCase{"InsTwiceIsOvertype", kAbc + k::kHome + k::kInsert + k::kInsert + "X", "Xbc", 1},
        EditCase{"LeftEndsInsertMode", kAbc + k::kHome + k::kInsert + "X" + k::kLeft + "Y", "Yabc", 1},
        EditCase{"HomeEndsInsertMode", kAbc + k::kHome + k::kInsert + "X" + k::kHome + "Y", "Yabc", 1},
        EditCase{"BackspaceKeepsInsertMode", kAbc + k::kHome + k::kInsert + "X\x7f" + "Y", "Yabc", 1},
        EditCase{"DeleteKeepsInsertMode", kAbc + k::kHome + k::kInsert + k::kDelete + "X", "Xbc", 1},
        EditCase{"TabToTheNextMultipleOfEight", "ab\tX", "ab" + std::string(6, ' ') + "X", 9},
        EditCase{"TabAtTheStart", "\tX", std::string(8, ' ') + "X", 9},
        EditCase{"TabOvertypes", "abcdefghij" + k::kHome + "\t", std::string(8, ' ') + "ij", 8},
        EditCase{"TabInsertsInInsertMode", kAbc + k::kHome + k::kInsert + "\t", std::string(8, ' ') + "abc", 8},
        EditCase{"CtrlJIgnored", "ab\nc", "abc", 3},
        EditCase{"CtrlTLeavesTheReply",
                 "ab\x14\x14"
                 "c",
                 "abc", 3},
        EditCase{"FunctionKeysIgnored",
                 "ab\x1bOP\x1b[15~"
                 "c",
                 "abc", 3},
        EditCase{"UpArrowRings", "ab" + k::kUp + "c", "abc", 3, 1},
        EditCase{"KeysThatRing",
                 "ab" + k::kDown +
                     "\x1b[5~\x1b[6~\x07\x1b[Z\x0c"
                     "c",
                 "abc", 3, 6},
        EditCase{"CtrlRightBracketIsLeft", "abc\x1d\x1dX", "aXc", 2},
        EditCase{"CtrlBackslashIsRight",
                 "ab\x1c"
                 "c",
                 "ab c", 4},
        EditCase{"CtrlBIsWordLeft", "ab cd\x02X", "ab Xd", 4},
        EditCase{"CtrlFIsWordRight", "ab cd\x0b\x06X", "ab Xd", 4}, EditCase{"CtrlKIsHome", "abc\x0bX", "Xbc", 1},
        EditCase{"CtrlNIsEnd", "abc\x0b\x0eX", "abcX", 4},
        EditCase{"CtrlEIsCtrlEnd", "abcdef\x0b\x1c\x1c\x05", "ab", 2}, EditCase{"CtrlUIsEsc", "abc\x15xy", "xy", 2},
        EditCase{"CtrlRIsIns", "abc\x0b\x12X", "Xabc", 1},
        EditCase{"OtherControlCharactersAreTyped",
                 "a\x01\x04"
                 "b",
                 "a☺♦b", 4},
        EditCase{"Utf8CharacterOfTheCharacterSet", "caf\xc3\xa9", "café", 4}),
    [](const auto& test) { return std::string(test.param.name); });

// A lone Esc is told from the start of a key sequence by the pause after it.
TEST_F(ReplyEditing, LoneEscErasesTheReply) {
    TerminalHarness& terminal = startOnTerminal();
    banner(d);
    d.script.prompt(kDataPrompt);
    ASSERT_TRUE(d.showsScript());
    // A reply starts in overtype mode, so insert mode is switched on here to give Esc something to
    // end.
    terminal.sendKeys("abc" + k::kInsert);
    // The text must be seen first; otherwise the check for the bare prompt could pass on the
    // screen from before the keys.
    ASSERT_TRUE(terminal.waitForRow(9, kDataPrompt + "? abc"));
    // Nothing is sent after Esc until the reply is gone, since a byte close behind it could be
    // taken for the rest of a key sequence.
    terminal.sendKeys(k::kEscape);
    ASSERT_TRUE(d.showsScript());  // the prompt alone, cursor behind it
    // Keys are taken in order, so the erased reply proves that Ins was handled before; an
    // underline seen now is not the one from the start.
    EXPECT_TRUE(terminal.waitUntil([&] { return terminal.cursorShape() == CursorShape::Underline; },
                                   "the underline cursor of overtype mode: Esc ends insert mode"));
    terminal.sendKeys("xy" + k::kEnter);
    d.script.enter("xy");
    d.script.writeLine("");
    d.script.prompt(kDistancePrompt);
    EXPECT_TRUE(d.showsScript());
}

struct CountCase {
    const char* name;
    // The keys to type, then the text they must leave on the row.
    Reply classes;
    int limits;  // the limits then asked: the class count read plus one
};

void PrintTo(const CountCase& test, std::ostream* out) { *out << test.name; }

class ReplyEditingNumber : public DialogueRunWithParam<CountCase> {};

// The value taken is that of the edited reply, as the number of limits
// asked after the class count shows.
TEST_P(ReplyEditingNumber, IsTheValueRead) {
    addDataFile(folder);
    TerminalHarness& terminal = startOnTerminal();
    Replies replies;
    replies.classes = GetParam().classes;
    // If the program read another count, it would ask for more or fewer limits than the script
    // holds and the run would not match. "45", Left and Delete leave "4", so five limits; "1", a
    // tab and "2" are read as 12 despite the seven blanks, so thirteen.
    replies.limits = zeroLimits(GetParam().limits);
    ASSERT_TRUE(runWithoutSimulations(d, replies, "N"));
    EXPECT_EQ(terminal.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReplyEditingNumber,
    testing::Values(CountCase{"InsertBeforeADigit", Reply("2" + k::kHome + k::kInsert + "1", "12"), 13},
                    CountCase{"OvertypeADigit", Reply("2" + k::kHome + "1", "1"), 2},
                    CountCase{"BackspaceThenDigit",
                              Reply("9\x7f"
                                    "3",
                                    "3"),
                              4},
                    CountCase{"DeleteTheLastDigit", Reply("45" + k::kLeft + k::kDelete, "4"), 5},
                    CountCase{"TabBetweenDigits", Reply("1\t2", "1" + std::string(7, ' ') + "2"), 13},
                    CountCase{"LettersRemovedAgain", Reply("2abc\x7f\x7f\x7f", "2"), 3}),
    [](const auto& test) { return std::string(test.param.name); });

// The edited data file name is the one opened: only DATA.TXT exists.
TEST_F(ReplyEditing, EditedFileNameIsTheOneOpened) {
    // Without this file the run would end with status 53 instead of 0.
    addDataFile(folder);
    TerminalHarness& terminal = startOnTerminal();
    Replies replies;
    // Insert mode matters here: "DATA." typed over "TXT" would leave just "DATA.", a name that
    // does not exist.
    replies.data = Reply("TXT" + k::kHome + k::kInsert + "DATA." + k::kEnd, "DATA.TXT");
    ASSERT_TRUE(runWithoutSimulations(d, replies, "N"));
    EXPECT_EQ(terminal.waitForExit(), 0);
}

}  // namespace
