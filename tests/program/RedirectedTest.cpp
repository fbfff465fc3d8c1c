// The whole program with redirected standard handles: the dialogue goes to
// standard output with CR LF line ends and without the replies, a failure is
// reported there, and no key prompt is shown unless both handles are the
// terminal.
#include <gtest/gtest.h>

#include "support/ProgramDialogue.h"

namespace {

using namespace program;

class RedirectedInputOnTheTerminal : public DialogueRun {};
class Redirected : public DialogueRun {};
class RedirectedInput : public DialogueRun {};
class RedirectedOutput : public DialogueRun {};

void expectNoReplyIn(const std::string& output, std::initializer_list<const char*> replies) {
    for (const char* reply : replies)
        EXPECT_EQ(output.find(reply), std::string::npos) << "the reply " << reply << " was written:\n"
                                                         << visible(output);
}

// The characters written to a terminal, its control sequences left out.
std::string printableText(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                i += 2;
                while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e)) ++i;
            } else {
                ++i;
            }
        } else if (static_cast<unsigned char>(bytes[i]) >= 0x20) {
            text += bytes[i];
        }
    }
    return text;
}

struct InputCase {
    const char* name;
    std::string enter;
    bool pipe;
};

void PrintTo(const InputCase& test, std::ostream* out) { *out << test.name; }

class RedirectedBoth : public DialogueRunWithParam<InputCase> {};

// CR, CR LF and LF alone each end a reply, from a file or a pipe.
TEST_P(RedirectedBoth, RegularRunWritesTheDialogueWithoutTheReplies) {
    addDataFile(folder);
    d.enterKey = GetParam().enter;
    d.refusals[kDataPrompt].push_back({"A,B", ""});
    d.refusals[kSimulationsPrompt].push_back({"1E39", "Overflow"});
    ASSERT_TRUE(runWithoutSimulations(d, Replies{}, "N"));
    d.script.clearScreen();
    RedirectedRun run = redirectedProgram(folder, d.typed);
    run.inputThroughPipe = GetParam().pipe;
    RedirectedResult result = runRedirected(run);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(outputMatches(result.output, d.script));
    expectNoReplyIn(result.output, {"DATA.TXT", "DIST.TXT", "A,B", "1E39"});
    EXPECT_EQ(result.output.find(kKeyPrompt), std::string::npos);
    EXPECT_EQ(result.errorOutput, "");
}

const auto kInputs = testing::Values(InputCase{"FileCr", "\r", false}, InputCase{"FileCrLf", "\r\n", false},
                                     InputCase{"FileLf", "\n", false}, InputCase{"PipeCr", "\r", true},
                                     InputCase{"PipeCrLf", "\r\n", true}, InputCase{"PipeLf", "\n", true});

INSTANTIATE_TEST_SUITE_P(Inputs, RedirectedBoth, kInputs,
                         [](const auto& test) { return std::string(test.param.name); });

// Replies from a file, the dialogue on the terminal: the screen is drawn for
// every key taken, so each reply shows on it as it arrives, although the
// file is read ahead.
TEST_F(RedirectedInputOnTheTerminal, ShowsEveryReplyAsItIsTaken) {
    TerminalStart start = programStart(folder);
    const char* const replies[] = {"NONE.TXT", "DIST.TXT", "STATS.TXT", "CORR.TXT"};
    std::string input;
    for (const char* reply : replies) input += std::string(reply) + "\r";
    start.standardInput = input + "1\r3\r1\r0\r5\r";
    TerminalHarness& terminal = startOnTerminal(start);
    EXPECT_EQ(terminal.waitForExit(), 53);
    for (const char* reply : replies)
        EXPECT_NE(terminal.terminalBytes().find(reply), std::string::npos) << reply << " was never shown";
}

class RedirectedRestart : public DialogueRunWithParam<InputCase> {};

// The new start goes on reading the same standard input where the old one
// stopped: the LF of a CR LF after "Y" does not reach it as an empty reply.
TEST_P(RedirectedRestart, NewStartReadsTheRestOfTheInput) {
    addDataFile(folder);
    addProgramCopy(folder);
    d.enterKey = GetParam().enter;
    ASSERT_TRUE(runWithoutSimulations(d, Replies{}, "Y"));
    ASSERT_TRUE(runWithoutSimulations(d, Replies{}, "N"));
    d.script.clearScreen();
    RedirectedRun run = redirectedProgram(folder, d.typed);
    run.inputThroughPipe = GetParam().pipe;
    RedirectedResult result = runRedirected(run);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(outputMatches(result.output, d.script));
}

INSTANTIATE_TEST_SUITE_P(Inputs, RedirectedRestart, kInputs,
                         [](const auto& test) { return std::string(test.param.name); });

// A missing data file in each mode of redirection: the report goes where the
// dialogue goes, no key prompt waits, the status is 53 and no result file is
// made.
// - both redirected: dialogue and report in standard output;
// - input redirected, output the terminal: the replies are echoed on the
//   screen and the report is shown there;
// - output redirected, keys from the terminal: dialogue and report in
//   standard output, the replies echoed on the terminal only.
struct MissingDataCase {
    const char* name;
    bool inputRedirected;
    bool outputRedirected;
};

void PrintTo(const MissingDataCase& test, std::ostream* out) { *out << test.name; }

class RedirectedMissingDataFile : public DialogueRunWithParam<MissingDataCase> {};

TEST_P(RedirectedMissingDataFile, IsReportedWhereTheDialogueGoesWithoutKeyPrompt) {
    const MissingDataCase& c = GetParam();
    if (c.inputRedirected) {
        ASSERT_TRUE(firstScreen(d, Replies{}));
        ASSERT_TRUE(classScreen(d, Replies{}));
        d.script.failure("File not found");
        RedirectedRun run = redirectedProgram(folder, d.typed);
        run.outputOnTerminal = !c.outputRedirected;
        RedirectedResult result = runRedirected(run);
        EXPECT_EQ(result.exitStatus, 53);
        if (c.outputRedirected) {
            EXPECT_TRUE(outputMatches(result.output, d.script));
            EXPECT_EQ(result.output.find(kKeyPrompt), std::string::npos);
        } else {
            EXPECT_TRUE(screenMatches(result.screen, screenOf(d.script, 80, 25)));
        }
    } else {
        TerminalStart start = programStart(folder);
        start.captureStandardOutput = true;
        TerminalHarness& terminal = startOnTerminal(start);
        d.outputCaptured = true;
        ASSERT_TRUE(firstScreen(d, Replies{}));
        ASSERT_TRUE(classScreen(d, Replies{}));
        d.script.failure("File not found");
        EXPECT_EQ(terminal.waitForExit(), 53);
        EXPECT_TRUE(outputMatches(terminal.capturedOutput(), d.script));
        expectNoReplyIn(terminal.capturedOutput(), {"DATA.TXT", "DIST.TXT", "STATS.TXT"});
        EXPECT_EQ(terminal.capturedOutput().find(kKeyPrompt), std::string::npos);
        // Whether the terminal is cleared with the screen in this mode is open; the echo must have been there.
        std::string shownText = printableText(terminal.terminalBytes());
        EXPECT_NE(shownText.find("DATA.TXT"), std::string::npos) << visible(terminal.terminalBytes());
        EXPECT_EQ(shownText.find(kBanner), std::string::npos) << visible(terminal.terminalBytes());
        expectTerminalRestored(terminal);
    }
    EXPECT_FALSE(folder.exists("STATS.TXT"));
    EXPECT_FALSE(folder.exists("CORR.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Modes, RedirectedMissingDataFile,
                         testing::Values(MissingDataCase{"BothRedirected", true, true},
                                         MissingDataCase{"InputRedirected", true, false},
                                         MissingDataCase{"OutputRedirected", false, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Bytes of the input are keys: here a backspace corrects the data file name,
// which must then be found.
TEST_F(Redirected, InputBytesEditTheReplyLikeKeys) {
    addDataFile(folder);
    Replies replies;
    replies.data = Reply(
        "DATB\x08"
        "A.TXT",
        "DATA.TXT");
    ASSERT_TRUE(runWithoutSimulations(d, replies, "N"));
    d.script.clearScreen();
    RedirectedResult result = runRedirected(redirectedProgram(folder, d.typed));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(outputMatches(result.output, d.script));
}

// A run of `simulations` simulations of four species in two classes: for
// every class two empty lines, the processing line with the simulation's
// number in free layout, and a line of 50 blanks. True when the transcript
// is that.
bool runsSimulations(ScratchFolder& folder, const int simulations, RedirectedResult& result) {
    Dialogue d;
    std::string data;
    for (int i = 1; i <= simulations; ++i) data += std::to_string(i) + " 3 2 5\r\n";
    folder.write("DATA.TXT", data);
    folder.write("DIST.TXT", "0 1 2 2\r\n1 0 2 2\r\n2 2 0 1\r\n2 2 1 0\r\n");
    Replies replies;
    replies.simulations = std::to_string(simulations);
    replies.species = "4";
    replies.classes = "2";
    replies.limits = {"0", "1.5", "3"};
    if (!firstScreen(d, replies) || !classScreen(d, replies)) return false;
    Transcript& s = d.script;
    for (int simulation = 1; simulation <= simulations; ++simulation) {
        s.clearScreen();  // around the reading of the distance file
        s.clearScreen();
        for (int classNumber = 1; classNumber <= 2; ++classNumber) {
            s.writeLine("");
            s.writeLine("");
            s.write(" Processing simulation number");
            s.writeLine(" " + std::to_string(simulation) + " ");
            s.writeLine(std::string(50, ' '));
            s.clearScreen();
            s.clearScreen();
        }
    }
    s.clearScreen();
    closingMessages(d);
    if (!d.ask(kLimitPrompt, "N")) return false;
    s.clearScreen();
    result = runRedirected(redirectedProgram(folder, d.typed));
    return outputMatches(result.output, d.script);
}

// One line per class in the statistics file and one in the correlogram file.
TEST_F(Redirected, RunWithASimulationShowsTheProcessingLineForEachClass) {
    RedirectedResult result;
    EXPECT_TRUE(runsSimulations(folder, 1, result));
    EXPECT_EQ(result.exitStatus, 0);
    std::string statistics = folder.read("STATS.TXT");
    std::string correlograms = folder.read("CORR.TXT");
    EXPECT_EQ(std::count(statistics.begin(), statistics.end(), '\n'), 2) << visible(statistics);
    EXPECT_EQ(std::count(correlograms.begin(), correlograms.end(), '\n'), 1) << visible(correlograms);
}

// The same rows for both classes of a simulation, the number changing with
// the simulation, and more than one block of standard output, so that some
// rows are split between two writes.
TEST_F(Redirected, ProcessingRowsOfManySimulationsFollowTheSimulation) {
    RedirectedResult result;
    EXPECT_TRUE(runsSimulations(folder, 3000, result));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_GT(result.output.size(), std::size_t{2} << 18);  // several output blocks
}

struct ExhaustedCase {
    const char* name;
    bool firstAnswered;
    std::string partial;  // typed without Enter before the input ends
};

void PrintTo(const ExhaustedCase& test, std::ostream* out) { *out << test.name; }

class RedirectedInputRunsOut : public DialogueRunWithParam<ExhaustedCase> {};

TEST_P(RedirectedInputRunsOut, IsInputPastEndOfFile) {
    banner(d);
    if (GetParam().firstAnswered) {
        ASSERT_TRUE(d.ask(kDataPrompt, "DATA.TXT"));
        d.script.writeLine("");
        d.script.prompt(kDistancePrompt);
    } else {
        d.script.prompt(kDataPrompt);
    }
    d.type(GetParam().partial);
    d.script.failure("Input past end of file");
    RedirectedResult result = runRedirected(redirectedProgram(folder, d.typed));
    EXPECT_EQ(result.exitStatus, 62);
    EXPECT_TRUE(outputMatches(result.output, d.script));
    EXPECT_EQ(result.output.find(kKeyPrompt), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Inputs, RedirectedInputRunsOut,
                         testing::Values(ExhaustedCase{"Empty", false, ""},
                                         ExhaustedCase{"AtTheSecondQuestion", true, ""},
                                         ExhaustedCase{"InsideAReply", true, "DIS"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(RedirectedInput, RepliesAreEchoedUpToTheEndOfTheInput) {
    banner(d);
    ASSERT_TRUE(d.ask(kDataPrompt, "DATA.TXT"));
    d.script.writeLine("");
    d.script.prompt(kDistancePrompt);
    d.type("DIS");
    d.script.echo("DIS");
    d.script.failure("Input past end of file");
    RedirectedRun run = redirectedProgram(folder, d.typed);
    run.outputOnTerminal = true;
    RedirectedResult result = runRedirected(run);
    EXPECT_EQ(result.exitStatus, 62);
    EXPECT_TRUE(screenMatches(result.screen, screenOf(d.script, 80, 25)));
}

TEST_F(RedirectedOutput, RegularRunEndsWithStatusZero) {
    addDataFile(folder);
    TerminalStart start = programStart(folder);
    start.captureStandardOutput = true;
    TerminalHarness& terminal = startOnTerminal(start);
    d.outputCaptured = true;
    ASSERT_TRUE(runWithoutSimulations(d, Replies{}, "N"));
    d.script.clearScreen();
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_TRUE(outputMatches(terminal.capturedOutput(), d.script));
    expectTerminalRestored(terminal);
}

}  // namespace
