// The ways the whole program ends on a terminal: the interrupt key, a
// failure report with its key prompt, the closing question with its restart,
// and the regular end. Each leaves the terminal as it found it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/ProgramCopyForAll.h"
#include "support/ProgramDialogue.h"

namespace {

using namespace program;
namespace k = program::keys;

class EndingFailureReport : public DialogueRun {};

std::string procFile(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> nulSeparated(const std::string& bytes) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : bytes) {
        if (c == '\0') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

struct InterruptCase {
    const char* name;
    std::string keys;  // typed before the interrupt key
    std::string shown;
};

void PrintTo(const InterruptCase& test, std::ostream* out) { *out << test.name; }

class EndingInterrupt : public DialogueRunWithParam<InterruptCase> {};

// "*Break*" stands right behind the typed text, the key prompt on the next
// row; a key ends the program with status 0.
TEST_P(EndingInterrupt, EndsTheRunAfterAKey) {
    TerminalHarness& terminal = startOnTerminal();
    banner(d);
    d.script.prompt(kDataPrompt);
    ASSERT_TRUE(d.showsScript());
    terminal.sendKeys(GetParam().keys);
    d.script.echo(GetParam().shown);
    ASSERT_TRUE(terminal.waitUntil([&] { return d.screenIsScriptRows(); }, "the reply typed"));
    terminal.sendKeys(k::kInterrupt);
    d.script.write(kBreak);
    d.script.keyPrompt();
    ASSERT_TRUE(d.showsScript());
    EXPECT_TRUE(terminal.staysRunningFor(Milliseconds{100}));
    EXPECT_EQ(terminal.pressKeyUntilExit(), 0);
    d.script.keyPressed();
    EXPECT_TRUE(d.showsScript());
    expectTerminalRestored(terminal);
}

INSTANTIATE_TEST_SUITE_P(Replies, EndingInterrupt,
                         testing::Values(InterruptCase{"ThreeCharacters", "abc", "abc"},
                                         InterruptCase{"PositionInsideTheReply", "abc" + k::kLeft + k::kLeft, "abc"},
                                         InterruptCase{"EmptyReply", "", ""},
                                         InterruptCase{"ReplyOverTwoRows", std::string(70, 'b') + k::kHome,
                                                       std::string(70, 'b')}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(EndingInterrupt, HidesTheCursorWhileTheKeyPromptWaits) {
    TerminalHarness& terminal = startOnTerminal();
    ASSERT_TRUE(terminal.waitForRow(9, kDataPrompt + "?"));
    terminal.sendKeys("abc" + k::kInterrupt);
    ASSERT_TRUE(terminal.waitForRow(10, kKeyPrompt));
    EXPECT_TRUE(terminal.waitUntil([&] { return !terminal.cursorVisible(); }, "the cursor to be hidden"));
    EXPECT_EQ(terminal.pressKeyUntilExit(), 0);
}

// With a missing data file: an empty row, the report, an empty row and the
// key prompt; the output files stay as they were; the status is the failure's number.
TEST_F(EndingFailureReport, MissingDataFileIsReportedAndAKeyEndsTheProgram) {
    TerminalHarness& terminal = startOnTerminal();
    ASSERT_TRUE(firstScreen(d, Replies{}));
    ASSERT_TRUE(classScreen(d, Replies{}));
    d.script.failure("File not found");
    d.script.keyPrompt();
    ASSERT_TRUE(d.showsScript());
    EXPECT_TRUE(terminal.staysRunningFor(Milliseconds{100}));
    EXPECT_FALSE(folder.exists("STATS.TXT"));
    EXPECT_FALSE(folder.exists("CORR.TXT"));
    EXPECT_EQ(terminal.pressKeyUntilExit(), 53);
    d.script.keyPressed();
    EXPECT_TRUE(d.showsScript());  // the report stays on the screen
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{5, 1}));
    expectTerminalRestored(terminal);
}

// Keys typed before the key prompt do not end the wait: here one comes with
// the last reply of the dialogue.
TEST_F(EndingFailureReport, KeyPromptIgnoresKeysTypedBeforeIt) {
    TerminalHarness& terminal = startOnTerminal();
    Replies replies;
    replies.limits = {Reply("0" + k::kEnter + "q", "0")};
    ASSERT_TRUE(firstScreen(d, replies));
    ASSERT_TRUE(classScreen(d, replies));
    d.script.failure("File not found");
    d.script.keyPrompt();
    ASSERT_TRUE(d.showsScript());
    // The pause before the wait is well under a second.
    EXPECT_TRUE(terminal.staysRunningFor(Milliseconds{1500})) << "a key typed ahead ended the key prompt";
    EXPECT_EQ(terminal.pressKeyUntilExit(), 53);
}

struct ClosingCase {
    const char* name;
    std::string reply;
    bool restarts;
};

void PrintTo(const ClosingCase& test, std::ostream* out) { *out << test.name; }

class EndingClosingQuestion : public DialogueRunWithParam<ClosingCase> {};

// Only the reply "Y" (blanks around it allowed) starts the program file
// VARDELM2.EXE of the current folder again; any other reply ends the run
// with the screen cleared.
TEST_P(EndingClosingQuestion, RestartsOnlyForY) {
    addDataFile(folder);
    addProgramCopy(folder);
    TerminalHarness& terminal = startOnTerminal();
    ASSERT_TRUE(runWithoutSimulations(d, Replies{}, GetParam().reply));
    if (GetParam().restarts) {
        banner(d);
        d.script.prompt(kDataPrompt);
        ASSERT_TRUE(d.showsScript());
        std::error_code ignored;
        EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(terminal.pid()) + "/exe", ignored),
                  std::filesystem::canonical(folder.file("VARDELM2.EXE")));
        terminal.sendKeys(k::kInterrupt);
        ASSERT_TRUE(terminal.waitForText(kKeyPrompt));
        EXPECT_EQ(terminal.pressKeyUntilExit(), 0);
    } else {
        d.script.clearScreen();
        EXPECT_EQ(terminal.waitForExit(), 0);
        EXPECT_TRUE(d.showsScript());  // all blank, cursor at the top
    }
    expectTerminalRestored(terminal);
}

INSTANTIATE_TEST_SUITE_P(Replies, EndingClosingQuestion,
                         testing::Values(ClosingCase{"CapitalY", "Y", true},
                                         ClosingCase{"CapitalYBetweenBlanks", "  Y  ", true},
                                         ClosingCase{"QuotedY", "\"Y\"", true}, ClosingCase{"LowerCaseY", "y", false},
                                         ClosingCase{"N", "N", false}, ClosingCase{"Yes", "YES", false},
                                         ClosingCase{"QuotedYWithABlank", "\"Y \"", false},
                                         ClosingCase{"Empty", "", false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(EndingClosingQuestion, NewStartKeepsTheArgumentsAndTheEnvironment) {
    addDataFile(folder);
    addProgramCopy(folder);
    TerminalStart start = programStart(folder);
    start.arguments = {"first", "two words"};
    start.environment = {{"VARDELM_TEST_MARK", "kept"}};
    TerminalHarness& terminal = startOnTerminal(start);
    ASSERT_TRUE(runWithoutSimulations(d, Replies{}, "Y"));
    banner(d);
    d.script.prompt(kDataPrompt);
    ASSERT_TRUE(d.showsScript());
    auto arguments = nulSeparated(procFile(terminal.pid(), "cmdline"));
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[1], "first");
    EXPECT_EQ(arguments[2], "two words");
    auto environment = nulSeparated(procFile(terminal.pid(), "environ"));
    EXPECT_NE(std::find(environment.begin(), environment.end(), "VARDELM_TEST_MARK=kept"), environment.end());
    terminal.sendKeys(k::kInterrupt);
    EXPECT_EQ(terminal.pressKeyUntilExit(), 0);
}

// The program file is looked for in the current folder only, not where the
// running program came from.
TEST_F(EndingClosingQuestion, YWithoutTheProgramFileInTheCurrentFolderIsFileNotFound) {
    addDataFile(folder);
    TerminalHarness& terminal = startOnTerminal();
    ASSERT_TRUE(runWithoutSimulations(d, Replies{}, "Y"));
    d.script.failure("File not found");
    d.script.keyPrompt();
    ASSERT_TRUE(d.showsScript());
    EXPECT_EQ(terminal.pressKeyUntilExit(), 53);
    d.script.keyPressed();
    EXPECT_TRUE(d.showsScript());
    expectTerminalRestored(terminal);
}

TEST_F(EndingClosingQuestion, YWithAnUnreadableProgramFileIsPathFileAccessError) {
    using std::filesystem::perms;
    addDataFile(folder);
    addProgramCopy(folder);
    std::filesystem::permissions(folder.path, perms::owner_all | perms::group_read | perms::group_exec |
                                                  perms::others_read | perms::others_exec);
    std::filesystem::permissions(folder.file("VARDELM2.EXE"), perms::owner_exec);
    const ProgramCopyForAll program(VARDELM_BINARY);
    if (program.path.empty()) GTEST_SKIP() << "no copy of the program that others can run: " << program.whyNone;
    TerminalStart start = programStart(folder);
    start.program = program.path;
    start.withoutPrivileges = true;  // the superuser could read it
    TerminalHarness& terminal = startOnTerminal(start);
    ASSERT_TRUE(runWithoutSimulations(d, Replies{}, "Y"));
    d.script.failure("Path/File access error");
    d.script.keyPrompt();
    ASSERT_TRUE(d.showsScript());
    EXPECT_EQ(terminal.pressKeyUntilExit(), 75);
}

}  // namespace
