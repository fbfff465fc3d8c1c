// Keys as terminals and links deliver them: keypad Enter as tmux sends it,
// escape sequences and characters split in transit, and the cursor shapes on
// the Linux console. Each leaves the terminal as the program found it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProgramDialogue.h"

using namespace program;
namespace k = program::keys;

namespace {

class TerminalKeys : public DialogueRun {};

// The keypad is in application mode while the program runs, so keypad Enter
// arrives as SS3 M and not as the LF that tmux sends in normal mode (Ctrl-J,
// which the reply ignores); it is back in normal mode afterwards.
TEST_F(TerminalKeys, KeypadEnterAsTmuxSendsItEndsTheReplies) {
    addDataFile(folder);
    TerminalHarness& terminal = startOnTerminal();
    banner(d);
    d.script.prompt(kDataPrompt);
    ASSERT_TRUE(d.showsScript());
    d.script = Transcript{};
    d.enterKey = terminal.keypadEnter();
    ASSERT_TRUE(runWithoutSimulations(d, Replies{}, "N"));
    d.script.clearScreen();
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_TRUE(d.showsScript());
    EXPECT_EQ(terminal.keypadEnter(), "\n") << "the keypad was left in application mode";
    expectTerminalRestored(terminal);
}

struct SplitCase {
    const char* name;
    std::vector<std::string> pieces;  // sent with a pause between them
    std::string shown;                // the reply line then
};

void PrintTo(const SplitCase& test, std::ostream* out) { *out << test.name; }

class TerminalKeysSplit : public DialogueRunWithParam<SplitCase> {};

// With ESCDELAY set longer than the pauses, an Esc whose sequence follows
// late is still a sequence; once a sequence or a UTF-8 character has begun,
// its rest is waited for however long it takes.
TEST_P(TerminalKeysSplit, ArriveAsOneKey) {
    TerminalStart start = programStart(folder);
    start.environment = {{"ESCDELAY", "10000"}};
    TerminalHarness& terminal = startOnTerminal(start);
    ASSERT_TRUE(terminal.waitForRow(9, kDataPrompt + "?"));
    for (const std::string& piece : GetParam().pieces) {
        terminal.sendKeys(piece);
        terminal.staysRunningFor(Milliseconds{200});
    }
    terminal.sendKeys("x");
    EXPECT_TRUE(terminal.waitForRow(9, kDataPrompt + "? " + GetParam().shown));
    EXPECT_EQ(terminal.bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pieces, TerminalKeysSplit,
                         testing::Values(SplitCase{"LeftAfterItsEsc", {"abc\x1b", "[D"}, "abx"},
                                         SplitCase{"LeftAfterItsCsi", {"abc\x1b[", "D"}, "abx"},
                                         SplitCase{"CtrlLeftInsideItsParameters", {"ab cd\x1b[1;", "5", "D"}, "ab xd"},
                                         SplitCase{"KeypadEnterAfterItsEsc", {"abc\x1b", "O", "M"}, "abc"},
                                         SplitCase{
                                             "CharacterBetweenItsBytes", {"abc\xe2\x96", "\x91"}, "abc\xe2\x96\x91x"}),
                         [](const auto& test) { return std::string(test.param.name); });

// An Esc with nothing after it erases the reply without waiting for a key.
TEST_F(TerminalKeys, LoneEscErasesTheReplyByItself) {
    TerminalHarness& terminal = startOnTerminal();
    ASSERT_TRUE(terminal.waitForRow(9, kDataPrompt + "?"));
    terminal.sendKeys("abc");
    ASSERT_TRUE(terminal.waitForRow(9, kDataPrompt + "? abc"));
    terminal.sendKeys(k::kEscape);
    ASSERT_TRUE(terminal.waitForRow(9, kDataPrompt + "?"));
    terminal.sendKeys("x");
    EXPECT_TRUE(terminal.waitForRow(9, kDataPrompt + "? x"));
    EXPECT_EQ(terminal.bells(), 0);
}

// The Linux console knows its own cursor shapes (CSI ? n c), not those of
// xterm (CSI n SP q, which older kernels show as a stray "q"). The
// interrupt's way out restores the shape and the keypad too.
TEST_F(TerminalKeys, LinuxConsoleGetsItsOwnCursorShapes) {
    TerminalStart start = programStart(folder);
    start.environment = {{"TERM", "linux"}};
    TerminalHarness& terminal = startOnTerminal(start);
    ASSERT_TRUE(terminal.waitForRow(9, kDataPrompt + "?"));
    terminal.sendKeys("ab" + k::kInsert);
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.terminalBytes().find("\x1b[?4c") != std::string::npos; },
                                   "the half-height block of insert mode"));
    terminal.sendKeys(k::kInterrupt);
    EXPECT_EQ(terminal.pressKeyUntilExit(), 0);
    const std::string& bytes = terminal.terminalBytes();
    EXPECT_NE(bytes.find("\x1b[?2c"), std::string::npos) << "no underline for overtype mode";
    EXPECT_EQ(bytes.find(" q"), std::string::npos) << "an xterm cursor shape was written";
    EXPECT_EQ(bytes.substr(bytes.rfind("\x1b[")), "\x1b[?25h");
    EXPECT_NE(bytes.rfind("\x1b[?0c"), std::string::npos) << "the default cursor shape was not restored";
    EXPECT_GT(bytes.rfind("\x1b[?0c"), bytes.rfind("\x1b[?4c"));
    EXPECT_EQ(terminal.keypadEnter(), "\n") << "the keypad was left in application mode";
    expectTerminalRestored(terminal);
}

}  // namespace
