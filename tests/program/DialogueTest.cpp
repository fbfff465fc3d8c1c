// The whole program's dialogue on a terminal: every screen row by row, the
// replies refused and accepted, long replies, scrolling and other sizes.
#include <gtest/gtest.h>

#include <functional>

#include "support/ProgramDialogue.h"

namespace {

using namespace program;
namespace k = program::keys;

// Fixture of the tests that need no parameter; they differ in the keys sent, not in the terminal's
// size.
class Dialogue : public DialogueRun {};

// Columns come first, as in the usual spelling 80x25, whereas startOnTerminal and ScreenPosition
// take the row side first.
struct ScreenSize {
    int columns;
    int rows;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// ScreenSize; failures then name the size instead of dumping its bytes.
void PrintTo(const ScreenSize& size, std::ostream* out) { *out << size.columns << "x" << size.rows; }

class DialogueOnTerminal : public DialogueRunWithParam<ScreenSize> {};

// Every question of a run is asked only once the whole screen reads as it
// should: rows wrap at the terminal's width, the text area scrolls above the
// last row and the last row stays blank.
TEST_P(DialogueOnTerminal, ShowsEveryScreenRowByRow) {
    addDataFile(folder);
    TerminalHarness& terminal = startOnTerminal(GetParam().rows, GetParam().columns);
    Replies replies;
    replies.classes = "1";
    // One more limit is asked than there are classes, so one class takes two replies.
    replies.limits = {"0", "5"};
    ASSERT_TRUE(runWithoutSimulations(d, replies, "N"));
    // The program leaves a cleared screen behind, which is why the cursor is expected at row 1,
    // column 1 after the exit.
    d.script.clearScreen();
    EXPECT_TRUE(d.showsScript());
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{1, 1}));
    expectTerminalRestored(terminal);
}

// The narrow sizes make the text wrap: the rule of 55 marks takes one row at 80 columns, two at 40
// and three at 20. The low ones also make it scroll.
INSTANTIATE_TEST_SUITE_P(Sizes, DialogueOnTerminal,
                         testing::Values(ScreenSize{80, 25}, ScreenSize{100, 30}, ScreenSize{40, 15},
                                         ScreenSize{20, 10}),
                         [](const auto& test) {
                             // Test names may hold only letters, digits and underscores, so the
                             // size is joined with an x.
                             return std::to_string(test.param.columns) + "x" + std::to_string(test.param.rows);
                         });

TEST_F(Dialogue, FirstScreenReadsExactlyAsLaidOut) {
    TerminalHarness& terminal = startOnTerminal();
    Replies replies;
    banner(d);
    ASSERT_TRUE(d.ask(kDataPrompt, replies.data));
    d.script.writeLine("");
    ASSERT_TRUE(d.ask(kDistancePrompt, replies.distance));
    d.script.writeLine("");
    ASSERT_TRUE(d.ask(kStatisticsPrompt, replies.statistics));
    d.script.writeLine("");
    ASSERT_TRUE(d.ask(kCorrelogramPrompt, replies.correlograms));
    d.script.writeLine("");
    d.script.writeLine(kRule);
    d.script.writeLine("");
    ASSERT_TRUE(d.ask(kSimulationsPrompt, replies.simulations));
    d.script.writeLine("");
    // The last prompt is left unanswered, so the screen stands still while it is compared.
    d.script.prompt(kSpeciesPrompt);
    ASSERT_TRUE(d.showsScript());
    // The same screen written out, so that a fault in the model cannot hide one in the program.
    std::vector<std::string> expected{
        "",
        "VARDELM - Phylogenetic Autocorrelation Analysis Program",
        "",
        "Version 4.0 (for analysis of simulations from KESP/LUVO)",
        "",
        std::string(55, '_'),
        "",
        "",
        "DATA MATRIX? DATA.TXT",
        "",
        "PHYLOGENETIC DISTANCE MATRIX (W)? DIST.TXT",
        "",
        "OUTPUT MATRIX 1 (Moran's I)? STATS.TXT",
        "",
        "OUTPUT MATRIX 2 (Correlograms)? CORR.TXT",
        "",
        std::string(55, '_'),
        "",
        "Number  of  simulations? 0",
        "",
        "Number of species?",
    };
    // The 21 rows written out are filled up with empty ones to the terminal's 25.
    expected.resize(25);
    EXPECT_EQ(terminal.screenRows(), expected) << terminal.screenDump();
    // The prompt with its question mark takes 18 columns and a blank follows, so typing starts in
    // column 20. The blank itself does not show in the rows, which are compared without trailing
    // blanks.
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{21, 20}));
}

TEST_F(Dialogue, ShowsTheCursorAsUnderlineInOvertypeAndAsBlockInInsertMode) {
    TerminalHarness& terminal = startOnTerminal();
    banner(d);
    d.script.prompt(kDataPrompt);
    ASSERT_TRUE(d.showsScript());
    // Shown again once a redraw, which hides it, is over.
    EXPECT_TRUE(terminal.waitUntil(
        [&] { return terminal.cursorVisible() && terminal.cursorShape() == CursorShape::Underline; },
        "an underline cursor shown"));
    // The letters go in before Insert is pressed, so the block cursor can only come from the key
    // and not from typing.
    terminal.sendKeys("ab" + k::kInsert);
    ASSERT_TRUE(terminal.waitUntil(
        [&] { return terminal.cursorVisible() && terminal.cursorShape() == CursorShape::Block; },
        "a block cursor shown"));
    terminal.sendKeys(k::kLeft);  // leaves insert mode
    ASSERT_TRUE(
        terminal.waitUntil([&] { return terminal.cursorShape() == CursorShape::Underline; }, "an underline cursor"));
    // The reply starts in column 14, after the 13 characters of the prompt, its question mark and
    // a blank. Two letters lead to column 16 and the left arrow back to 15.
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{9, 15}));
}

// A reply that must be refused at one prompt. The message is empty where the program gives no
// reason and shows only the request to start again.
struct RefusalCase {
    const char* name;
    std::string prompt;
    Reply reply;
    std::string message;
};

void PrintTo(const RefusalCase& test, std::ostream* out) { *out << test.name; }

class DialogueRefusedReply : public DialogueRunWithParam<RefusalCase> {};

// A refused reply leaves, under it, an empty row, the failure's message if
// there is one, "Redo from start" and the prompt again; the run then goes on.
TEST_P(DialogueRefusedReply, IsAskedAgainUnderRedoFromStart) {
    addDataFile(folder);
    TerminalHarness& terminal = startOnTerminal();
    // Refusals are queued by prompt and typed before the regular reply to it, so the remaining
    // replies of the run stay as they are.
    d.refusals[GetParam().prompt].push_back({GetParam().reply, GetParam().message});
    ASSERT_TRUE(runWithoutSimulations(d, Replies{}, "N"));
    EXPECT_EQ(terminal.waitForExit(), 0);
}

// 1E39 is beyond single precision, which ends near 3.4E38. The species prompt stands on row 21, so
// after an overflow the empty row, the message and the request to redo fill rows 22 to 24, and the
// repeated prompt must scroll the text area.
INSTANTIATE_TEST_SUITE_P(Replies, DialogueRefusedReply,
                         testing::Values(RefusalCase{"TwoWordsWithAComma", kDataPrompt, "A,B", ""},
                                         RefusalCase{"TextAfterAClosingQuote", kDistancePrompt, "\"A\" B", ""},
                                         RefusalCase{"TrailingComma", kStatisticsPrompt, "STATS.TXT,", ""},
                                         RefusalCase{"DigitsFollowedByLetters", kSimulationsPrompt, "12abc", ""},
                                         RefusalCase{"TwoNumbers", kSimulationsPrompt, "1,2", ""},
                                         RefusalCase{"BeyondTheRealRange", kSimulationsPrompt, "1E39", "Overflow"},
                                         RefusalCase{"TypeMarkThatDoesNotFit", kSimulationsPrompt, "1.5%",
                                                     "Type mismatch"},
                                         RefusalCase{"OverflowOnTheLastRowScrolls", kSpeciesPrompt, "1E39", "Overflow"},
                                         RefusalCase{"SpeciesNotWhole", kSpeciesPrompt, "2.5", ""},
                                         RefusalCase{"ClassCountWord", kClassesPrompt, "two", ""},
                                         RefusalCase{"LimitPair", kLimitPrompt, "1,2", ""}),
                         [](const auto& test) { return std::string(test.param.name); });

// A case edits the default replies instead of listing them all, so it names only the reply under
// test and, where the class count changes, the limits that follow from it.
struct AcceptanceCase {
    const char* name;
    std::function<void(Replies&)> change;
};

void PrintTo(const AcceptanceCase& test, std::ostream* out) { *out << test.name; }

class DialogueAcceptedReply : public DialogueRunWithParam<AcceptanceCase> {};

// Replies of unusual form that are taken; for the class count the number of
// limits then asked shows the value read.
TEST_P(DialogueAcceptedReply, IsTakenAtOnce) {
    addDataFile(folder);
    TerminalHarness& terminal = startOnTerminal();
    Replies replies;
    // The change must come before the run: a class count read differently from what the case
    // expects leads to another number of limit questions, and the dialogue no longer matches the
    // script.
    GetParam().change(replies);
    ASSERT_TRUE(runWithoutSimulations(d, replies, "N"));
    EXPECT_EQ(terminal.waitForExit(), 0);
}

// The limits given are one more than the class count the reply should be read as. The quoted name
// holds a comma that would get it refused without the quotes.
INSTANTIATE_TEST_SUITE_P(
    Replies, DialogueAcceptedReply,
    testing::Values(AcceptanceCase{"EnterAloneOnANumber", [](Replies& r) { r.simulations = ""; }},
                    AcceptanceCase{"BlanksOnlyOnANumber", [](Replies& r) { r.simulations = "   "; }},
                    AcceptanceCase{"EnterAloneIsClassCountZero", [](Replies& r) { r.classes = ""; }},
                    AcceptanceCase{"DigitsSeparatedByBlanksAreOneNumber",
                                   [](Replies& r) {
                                       // Blanks between digits are dropped, so this reads as 12
                                       // and asks for 13 limits; reading only the first digit
                                       // would ask for 2.
                                       r.classes = "1 2";
                                       r.limits = zeroLimits(13);
                                   }},
                    AcceptanceCase{"HexadecimalClassCount",
                                   [](Replies& r) {
                                       r.classes = "&H2";
                                       r.limits = zeroLimits(3);
                                   }},
                    AcceptanceCase{"WholeNumberTypeMark",
                                   [](Replies& r) {
                                       r.classes = " 2% ";
                                       r.limits = zeroLimits(3);
                                   }},
                    AcceptanceCase{"ExponentLetterD",
                                   [](Replies& r) {
                                       // D marks an exponent just as E does: 1D1 is 10, hence 11
                                       // limits.
                                       r.classes = "1D1";
                                       r.limits = zeroLimits(11);
                                   }},
                    AcceptanceCase{"QuotedTextKeepsBlanksAndCommas", [](Replies& r) { r.distance = "\"A B, C\""; }},
                    AcceptanceCase{"BlanksAroundAName", [](Replies& r) { r.correlograms = "   CORR.TXT   "; }},
                    AcceptanceCase{"EmptyLimit", [](Replies& r) { r.limits = {""}; }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Dialogue, ScrollsTheTextAreaAndKeepsTheLastRowBlank) {
    addDataFile(folder);
    TerminalHarness& terminal = startOnTerminal();
    // Each refusal takes three rows: the refused reply, an empty row and the request to redo.
    // Seven are enough to push the whole banner off the screen.
    for (int i = 0; i < 7; ++i) d.refusals[kDataPrompt].push_back({"A,B", ""});
    Replies replies;
    banner(d);
    ASSERT_TRUE(d.ask(kDataPrompt, replies.data));
    d.script.writeLine("");
    d.script.prompt(kDistancePrompt);
    ASSERT_TRUE(d.showsScript());
    // 8 banner rows, 7 refusals of 3 rows, the reply, an empty row and the prompt: 32 rows.
    EXPECT_EQ(terminal.rowText(1), trimTrailingBlanks(kDataPrompt + "? A,B"));
    // Of the 32 rows the text area holds 24, so the first eight, exactly the banner, are gone. The
    // first refused reply is now on row 1 and the new prompt on row 24, with row 25 still blank.
    EXPECT_EQ(terminal.rowText(24), trimTrailingBlanks(kDistancePrompt + "? "));
    EXPECT_EQ(terminal.rowText(25), "");
}

// The reply continues on the next row; Enter takes it wherever the editing
// position stands and the next text starts under its last row.
TEST_F(Dialogue, LongReplyWrapsAndEnterLeavesItsLastRow) {
    TerminalHarness& terminal = startOnTerminal();
    banner(d);
    d.script.prompt(kDataPrompt);
    ASSERT_TRUE(d.showsScript());
    // Row 9 has room for 67 characters after the prompt, so three of the 70 go to row 10 and the
    // cursor waits in column 4.
    std::string reply(70, 'A');
    terminal.sendKeys(reply);
    d.script.echo(reply);
    ASSERT_TRUE(d.showsScript());
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{10, 4}));
    // Enter is sent from the start of the reply, on its first row. Had the program ended the line
    // from there, the next text would run into the reply's second row.
    terminal.sendKeys(k::kHome);
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cursor() == ScreenPosition{9, 14}; }, "the cursor at home"));
    terminal.sendKeys(k::kEnter);
    d.script.lineEnd();
    d.script.writeLine("");
    d.script.prompt(kDistancePrompt);
    ASSERT_TRUE(d.showsScript());
    EXPECT_EQ(terminal.rowText(12), trimTrailingBlanks(kDistancePrompt + "? "));
}

TEST_F(Dialogue, ReplyFillingItsRowMakesNoEmptyRow) {
    TerminalHarness& terminal = startOnTerminal();
    banner(d);
    // 67 characters end exactly in column 80. Row 10 is the usual empty row between questions; a
    // wrap made too early would add another and move the next prompt from row 11 to row 12.
    ASSERT_TRUE(d.ask(kDataPrompt, std::string(67, 'A')));
    d.script.writeLine("");
    d.script.prompt(kDistancePrompt);
    ASSERT_TRUE(d.showsScript());
    EXPECT_EQ(terminal.rowText(10), "");
    EXPECT_EQ(terminal.rowText(11), trimTrailingBlanks(kDistancePrompt + "? "));
}

struct LimitCase {
    const char* name;
    std::string before;  // the reply typed so far
    std::string key;     // a key that would make it longer than 255 characters
};

void PrintTo(const LimitCase& test, std::ostream* out) { *out << test.name; }

class DialogueReplyAtItsLimit : public DialogueRunWithParam<LimitCase> {};

// The script echoes only the text typed before the key, so the final comparison also proves that
// the refused key changed nothing on the screen.
TEST_P(DialogueReplyAtItsLimit, RefusesAKeyThatWouldMakeItLongerWithTheBell) {
    TerminalHarness& terminal = startOnTerminal();
    banner(d);
    d.script.prompt(kDataPrompt);
    ASSERT_TRUE(d.showsScript());
    terminal.sendKeys(GetParam().before);
    d.script.echo(GetParam().before);
    ASSERT_TRUE(d.showsScript());
    // Counted only after the long reply is shown, so that the bell waited for belongs to the key
    // under test.
    int bells = terminal.bells();
    terminal.sendKeys(GetParam().key);
    ASSERT_TRUE(terminal.waitForBells(bells + 1));
    terminal.sendKeys(k::kEnter);
    d.script.lineEnd();
    d.script.writeLine("");
    d.script.prompt(kDistancePrompt);
    EXPECT_TRUE(d.showsScript());
    // Checked again after Enter: the refused key rings once, and neither Enter nor the next prompt
    // rings at all.
    EXPECT_EQ(terminal.bells(), bells + 1);
}

// At 255 characters the right arrow would have to add one to move on, and an inserted letter would
// push the last one to place 256. From 250 the tab needs more than the five places left.
INSTANTIATE_TEST_SUITE_P(Keys, DialogueReplyAtItsLimit,
                         testing::Values(LimitCase{"The256thCharacter", std::string(255, 'A'), "B"},
                                         LimitCase{"RightArrowAtTheEnd", std::string(255, 'A'), k::kRight},
                                         LimitCase{"TabBeyondTheLimit", std::string(250, 'A'), "\t"},
                                         LimitCase{"InsertIntoAFullReply", std::string(255, 'A'),
                                                   k::kHome + k::kInsert + "B"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Dialogue, OvertypeInAFullReplyIsAllowed) {
    TerminalHarness& terminal = startOnTerminal();
    banner(d);
    // The keys and the text they leave differ here, so the reply is given as both: B replaces the
    // first A and the length stays 255.
    ASSERT_TRUE(d.ask(kDataPrompt, Reply(std::string(255, 'A') + k::kHome + "B", "B" + std::string(254, 'A'))));
    d.script.writeLine("");
    d.script.prompt(kDistancePrompt);
    EXPECT_TRUE(d.showsScript());
    // Zero for the whole session: filling the reply up to exactly 255 characters must not ring
    // either.
    EXPECT_EQ(terminal.bells(), 0);
}

}  // namespace
