// The program's dialogue as the whole-program tests see it: its texts, a
// transcript of what it writes (the screen since the last clearing, and the
// bytes a redirected standard output receives), the screen that transcript
// gives on a terminal of any size, a driver that answers the questions,
// checking the whole screen before every reply, and the fixture that sets a
// dialogue test up (a scratch folder, the program on a terminal there).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/RedirectedRun.h"
#include "support/ScratchFolder.h"
#include "support/TerminalHarness.h"

namespace program {

inline const std::string kBanner = "VARDELM - Phylogenetic Autocorrelation Analysis Program";
inline const std::string kVersion = "Version 4.0 (for analysis of simulations from KESP/LUVO)";
inline const std::string kRule(55, '_');
inline const std::string kDataPrompt = "DATA MATRIX";
inline const std::string kDistancePrompt = "PHYLOGENETIC DISTANCE MATRIX (W)";
inline const std::string kStatisticsPrompt = "OUTPUT MATRIX 1 (Moran's I)";
inline const std::string kCorrelogramPrompt = "OUTPUT MATRIX 2 (Correlograms)";
inline const std::string kSimulationsPrompt = "Number  of  simulations";
inline const std::string kSpeciesPrompt = "Number of species";
inline const std::string kClassesPrompt = "Number of distance classes in the correlograms";
inline const std::string kLimitsHeading = "Define the limits of distance classes (the first is zero)";
inline const std::string kLimitPrompt = "";
inline const std::string kStatisticsSaved = "Moran's statistics saved into a file...";
inline const std::string kCorrelogramsSaved = "Correlograms printed into a file...";
inline const std::string kAnotherAnalysis = "Do you wish another analysis [Y/N]?";
inline const std::string kRedo = "Redo from start";
inline const std::string kKeyPrompt = "Hit any key to return to system";
inline const std::string kBreak = "*Break*";

// In expected text, stands for one upper-case hexadecimal digit: the digits
// of a failure's location are the program's own choice.
inline constexpr char kHexDigit = '@';
inline const std::string kLocation = "@@@@:@@@@";

// Keys as an xterm sends them.
namespace keys {
inline const std::string kEnter = "\r";
inline const std::string kLeft = "\x1b[D";
inline const std::string kRight = "\x1b[C";
inline const std::string kUp = "\x1b[A";
inline const std::string kDown = "\x1b[B";
inline const std::string kHome = "\x1b[H";
inline const std::string kEnd = "\x1b[F";
inline const std::string kInsert = "\x1b[2~";
inline const std::string kDelete = "\x1b[3~";
inline const std::string kWordLeft = "\x1b[1;5D";
inline const std::string kWordRight = "\x1b[1;5C";
inline const std::string kDeleteToEnd = "\x1b[1;5F";
inline const std::string kEscape = "\x1b";
inline const std::string kInterrupt = "\x03";
}  // namespace keys

// What the program wrote: `lines` since the screen was last cleared (the last
// one holds the cursor), `output` the bytes for a redirected standard output,
// one segment per clearing (what a clearing itself writes there is not fixed).
struct Transcript {
    std::vector<std::string> lines{""};
    std::vector<std::string> output{""};

    void clearScreen();
    void write(std::string_view text);
    void lineEnd();
    void writeLine(std::string_view text);
    void prompt(std::string_view text);
    // The reply shows on the screen only; standard output never receives it.
    void echo(std::string_view shown);
    void enter(std::string_view shown);
    void redo(std::string_view message = {});
    void failure(std::string_view message);
    void keyPrompt();
    void keyPressed();
};

// The rows a W x H screen shows for the transcript (ASCII lines): every line
// fills rows of W columns, the text area is rows 1 to H-1 and keeps the last
// rows written, row H stays blank. Trailing blanks are trimmed.
std::vector<std::string> screenOf(const Transcript& transcript, int columns, int rows);

// Where the cursor stands; none while it waits behind the last column.
std::optional<ScreenPosition> cursorOf(const Transcript& transcript, int columns, int rows);

// The texts are the same, kHexDigit in `expected` standing for any one.
bool sameText(std::string_view actual, std::string_view expected);

// The rows numbered, for messages.
std::string rowsText(const std::vector<std::string>& rows);

// The final screen of a run against the rows expected.
testing::AssertionResult screenMatches(const std::vector<std::string>& actual,
                                       const std::vector<std::string>& expected);

// Control characters made visible, for messages about output bytes.
std::string visible(std::string_view bytes);

// Finds `pattern` (with kHexDigit wildcards) in `text` from `from`.
std::size_t findPattern(std::string_view text, std::string_view pattern, std::size_t from);

// A redirected standard output holds the segments in order; between them
// (where the screen was cleared) no letter or digit.
testing::AssertionResult outputMatches(std::string_view actual, const Transcript& transcript);

struct Reply {
    Reply(const char* text) : typed(text), shown(text) {}
    Reply(std::string text) : typed(text), shown(std::move(text)) {}
    Reply(std::string keys, std::string echo) : typed(std::move(keys)), shown(std::move(echo)) {}
    std::string typed;  // the keys (without Enter)
    std::string shown;  // what the reply line then shows
};

// A reply given first and refused, and the message written before "Redo from start".
struct Refusal {
    Reply reply;
    std::string message;
};

struct Replies {
    Reply data = "DATA.TXT";
    Reply distance = "DIST.TXT";
    Reply statistics = "STATS.TXT";
    Reply correlograms = "CORR.TXT";
    Reply simulations = "0";
    Reply species = "2";
    Reply classes = "0";
    std::vector<Reply> limits{"0"};  // one more than the class count
};

// Answers questions either on a terminal (checking the whole screen, or the
// captured standard output, before each reply) or, with no terminal, by
// collecting the keys for a redirected standard input.
struct Dialogue {
    explicit Dialogue(TerminalHarness* on = nullptr) : terminal(on) {}

    TerminalHarness* terminal;
    bool outputCaptured = false;  // the terminal only echoes; check the captured output instead
    std::string enterKey = keys::kEnter;
    Transcript script;
    std::string typed;  // every key, for a redirected run
    std::map<std::string, std::deque<Refusal>> refusals;

    int columns() const;
    int rows() const;
    bool screenIsScriptRows() const;
    bool screenIsScript() const;
    // Waits until the program has shown everything the script holds.
    bool showsScript(Milliseconds timeout = kPatience);
    void type(std::string_view keys);
    // One attempt: the prompt shows, the reply is typed and Enter pressed.
    bool attempt(std::string_view prompt, const Reply& reply);
    // A question: first the refusals registered for its prompt, then the reply.
    bool ask(const std::string& prompt, const Reply& reply);
};

// The banner after the first clearing.
void banner(Dialogue& dialogue);

// The first screen: the four file names and two counts.
bool firstScreen(Dialogue& d, const Replies& r);

// The class count and the limits; ends where the data file is read.
bool classScreen(Dialogue& d, const Replies& r);

void closingMessages(Dialogue& d);

// A run with no simulation: the whole dialogue up to the closing question
// answered with `closing` (the program then ends or restarts).
bool runWithoutSimulations(Dialogue& d, const Replies& r, const Reply& closing);

std::vector<Reply> zeroLimits(int count);

// A folder holding an empty data file under the default name.
void addDataFile(const ScratchFolder& folder);

// A copy of the program in the folder, as the restart finds it there.
void addProgramCopy(const ScratchFolder& folder);

TerminalStart programStart(const ScratchFolder& folder, int rows = 25, int columns = 80);

RedirectedRun redirectedProgram(const ScratchFolder& folder, std::string input);

// After the program has ended: the terminal as the test found it.
void expectTerminalRestored(const TerminalHarness& terminal);

// The set-up of a whole-program dialogue test: a scratch folder, the program
// started there (on a terminal, by `startOnTerminal`), and a dialogue that
// answers on that terminal, or collects the keys of a redirected run when
// the program is not started on one.
class DialogueRun : public testing::Test {
  protected:
    // The program in the folder on a terminal of that size; the dialogue
    // answers on it.
    TerminalHarness& startOnTerminal(int rows = 25, int columns = 80);
    TerminalHarness& startOnTerminal(const TerminalStart& start);

    ScratchFolder folder;
    Dialogue d;

  private:
    std::optional<TerminalHarness> started;
};

// The same, for tests with parameters.
template <typename Parameter>
class DialogueRunWithParam : public DialogueRun, public testing::WithParamInterface<Parameter> {};

}  // namespace program
