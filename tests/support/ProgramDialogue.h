// The program's dialogue as the whole-program tests see it: its texts, a
// transcript of what it writes (the screen since the last clearing, and the
// bytes a redirected standard output receives), the screen that transcript
// gives on a terminal of any size, and a driver that answers the questions,
// checking the whole screen before every reply.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/RedirectedRun.h"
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

    void clearScreen() {
        lines = {""};
        output.emplace_back();
    }
    void write(std::string_view text) {
        lines.back() += text;
        output.back() += text;
    }
    void lineEnd() {
        lines.emplace_back();
        output.back() += "\r\n";
    }
    void writeLine(std::string_view text) {
        write(text);
        lineEnd();
    }
    void prompt(std::string_view text) { write(std::string(text) + "? "); }
    // The reply shows on the screen only; standard output never receives it.
    void echo(std::string_view shown) { lines.back() += shown; }
    void enter(std::string_view shown) {
        echo(shown);
        lineEnd();
    }
    void redo(std::string_view message = {}) {
        if (!message.empty()) {
            lineEnd();
            write(message);
        }
        lineEnd();
        writeLine(kRedo);
    }
    void failure(std::string_view message) {
        lineEnd();
        write(std::string(message) + " in module VARDELM2 at address " + kLocation);
        lineEnd();
    }
    void keyPrompt() {
        lineEnd();
        write(kKeyPrompt);
    }
    void keyPressed() { lineEnd(); }
};

// The rows a W x H screen shows for the transcript (ASCII lines): every line
// fills rows of W columns, the text area is rows 1 to H-1 and keeps the last
// rows written, row H stays blank. Trailing blanks are trimmed.
inline std::vector<std::string> screenOf(const Transcript& transcript, int columns, int rows) {
    std::vector<std::string> all;
    auto width = static_cast<std::size_t>(columns);
    for (const auto& line : transcript.lines) {
        if (line.empty()) all.emplace_back();
        for (std::size_t at = 0; at < line.size(); at += width) all.push_back(line.substr(at, width));
    }
    auto area = static_cast<std::size_t>(rows - 1);
    if (all.size() > area) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(area));
    all.resize(static_cast<std::size_t>(rows));
    for (auto& row : all) row = trimTrailingBlanks(row);
    return all;
}

// Where the cursor stands; none while it waits behind the last column.
inline std::optional<ScreenPosition> cursorOf(const Transcript& transcript, int columns, int rows) {
    int used = 0;
    for (const auto& line : transcript.lines)
        used += std::max(1, static_cast<int>((line.size() + static_cast<std::size_t>(columns) - 1) /
                                             static_cast<std::size_t>(columns)));
    const std::string& last = transcript.lines.back();
    int length = static_cast<int>(last.size());
    if (length > 0 && length % columns == 0) return std::nullopt;
    return ScreenPosition{std::min(used, rows - 1), length % columns + 1};
}

inline bool sameText(std::string_view actual, std::string_view expected) {
    if (actual.size() != expected.size()) return false;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (expected[i] == kHexDigit) {
            if (!std::isdigit(static_cast<unsigned char>(actual[i])) && (actual[i] < 'A' || actual[i] > 'F'))
                return false;
        } else if (actual[i] != expected[i]) {
            return false;
        }
    }
    return true;
}

inline std::string rowsText(const std::vector<std::string>& rows) {
    std::ostringstream text;
    for (std::size_t i = 0; i < rows.size(); ++i) text << (i < 9 ? "  " : " ") << i + 1 << " |" << rows[i] << "\n";
    return text.str();
}

// The final screen of a run against the rows expected.
inline testing::AssertionResult screenMatches(const std::vector<std::string>& actual,
                                              const std::vector<std::string>& expected) {
    bool same = actual.size() == expected.size();
    for (std::size_t row = 0; same && row < expected.size(); ++row) same = sameText(actual[row], expected[row]);
    if (same) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected:\n" << rowsText(expected) << "actual:\n" << rowsText(actual);
}

inline std::string hexByte(unsigned char byte) {
    const char* digits = "0123456789abcdef";
    return {digits[byte >> 4], digits[byte & 15]};
}

// Control characters made visible, for messages about output bytes.
inline std::string visible(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n\n";
        else if (static_cast<unsigned char>(c) < 0x20)
            text += "\\x" + hexByte(static_cast<unsigned char>(c));
        else
            text += c;
    }
    return text;
}

// Finds `pattern` (with kHexDigit wildcards) in `text` from `from`.
inline std::size_t findPattern(std::string_view text, std::string_view pattern, std::size_t from) {
    for (std::size_t at = from; at + pattern.size() <= text.size(); ++at)
        if (sameText(text.substr(at, pattern.size()), pattern)) return at;
    return std::string_view::npos;
}

inline bool hasLetterOrDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A redirected standard output holds the segments in order; between them
// (where the screen was cleared) no letter or digit.
inline testing::AssertionResult outputMatches(std::string_view actual, const Transcript& transcript) {
    std::size_t at = 0;
    for (const auto& segment : transcript.output) {
        if (segment.empty()) continue;
        std::size_t found = findPattern(actual, segment, at);
        if (found == std::string_view::npos || hasLetterOrDigit(actual.substr(at, found - at))) {
            return testing::AssertionFailure() << "standard output lacks, at byte " << at << ":\n"
                                               << visible(segment) << "\n--- the whole output:\n"
                                               << visible(actual);
        }
        at = found + segment.size();
    }
    if (hasLetterOrDigit(actual.substr(at)))
        return testing::AssertionFailure() << "standard output goes on after the expected text:\n"
                                           << visible(actual.substr(at)) << "\n--- the whole output:\n"
                                           << visible(actual);
    return testing::AssertionSuccess();
}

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

    int columns() const { return terminal ? terminal->columns() : 80; }
    int rows() const { return terminal ? terminal->rows() : 25; }

    bool screenIsScriptRows() const {
        auto expected = screenOf(script, columns(), rows());
        auto actual = terminal->screenRows();
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!sameText(actual[i], expected[i])) return false;
        return true;
    }

    bool screenIsScript() const {
        if (!screenIsScriptRows()) return false;
        auto cursor = cursorOf(script, columns(), rows());
        return !cursor || terminal->cursor() == *cursor;
    }

    // Waits until the program has shown everything the script holds.
    bool showsScript(Milliseconds timeout = kPatience) {
        if (terminal == nullptr) return true;
        if (outputCaptured) {
            const std::string& segment = script.output.back();
            return terminal->waitUntil(
                [&] {
                    const std::string& all = terminal->capturedOutput();
                    return all.size() >= segment.size() &&
                           sameText(std::string_view(all).substr(all.size() - segment.size()), segment);
                },
                "standard output to end in:\n" + visible(segment), timeout);
        }
        auto cursor = cursorOf(script, columns(), rows());
        std::string where = cursor ? "row " + std::to_string(cursor->row) + " column " + std::to_string(cursor->column)
                                   : std::string("behind the last column");
        return terminal->waitUntil(
            [&] { return screenIsScript(); },
            "this screen, cursor at " + where + ":\n" + rowsText(screenOf(script, columns(), rows())), timeout);
    }

    void type(std::string_view keys) {
        if (terminal)
            terminal->sendKeys(keys);
        else
            typed += keys;
    }

    // One attempt: the prompt shows, the reply is typed and Enter pressed.
    bool attempt(std::string_view prompt, const Reply& reply) {
        script.prompt(prompt);
        if (!showsScript()) return false;
        type(reply.typed + enterKey);
        script.enter(reply.shown);
        return true;
    }

    // A question: first the refusals registered for its prompt, then the reply.
    bool ask(const std::string& prompt, const Reply& reply) {
        auto& pending = refusals[prompt];
        while (!pending.empty()) {
            Refusal refusal = pending.front();
            pending.pop_front();
            if (!attempt(prompt, refusal.reply)) return false;
            script.redo(refusal.message);
        }
        return attempt(prompt, reply);
    }
};

inline void banner(Dialogue& dialogue) {
    Transcript& s = dialogue.script;
    s.clearScreen();
    for (const auto& line :
         {std::string(), kBanner, std::string(), kVersion, std::string(), kRule, std::string(), std::string()})
        s.writeLine(line);
}

// The first screen: the four file names and two counts.
inline bool firstScreen(Dialogue& d, const Replies& r) {
    banner(d);
    Transcript& s = d.script;
    if (!d.ask(kDataPrompt, r.data)) return false;
    s.writeLine("");
    if (!d.ask(kDistancePrompt, r.distance)) return false;
    s.writeLine("");
    if (!d.ask(kStatisticsPrompt, r.statistics)) return false;
    s.writeLine("");
    if (!d.ask(kCorrelogramPrompt, r.correlograms)) return false;
    s.writeLine("");
    s.writeLine(kRule);
    s.writeLine("");
    if (!d.ask(kSimulationsPrompt, r.simulations)) return false;
    s.writeLine("");
    if (!d.ask(kSpeciesPrompt, r.species)) return false;
    s.writeLine("");
    s.writeLine("");
    return true;
}

// The class count and the limits; ends where the data file is read.
inline bool classScreen(Dialogue& d, const Replies& r) {
    Transcript& s = d.script;
    s.clearScreen();
    s.writeLine("");
    if (!d.ask(kClassesPrompt, r.classes)) return false;
    s.writeLine("");
    s.writeLine("");
    s.writeLine(kLimitsHeading);
    for (const auto& limit : r.limits)
        if (!d.ask(kLimitPrompt, limit)) return false;
    s.writeLine("");
    s.clearScreen();
    return true;
}

inline void closingMessages(Dialogue& d) {
    Transcript& s = d.script;
    s.clearScreen();
    s.writeLine(kStatisticsSaved);
    s.writeLine("");
    s.writeLine(kCorrelogramsSaved);
    s.writeLine("");
    s.writeLine("");
    s.writeLine(kAnotherAnalysis);
}

// A run with no simulation: the whole dialogue up to the closing question
// answered with `closing` (the program then ends or restarts).
inline bool runWithoutSimulations(Dialogue& d, const Replies& r, const Reply& closing) {
    if (!firstScreen(d, r) || !classScreen(d, r)) return false;
    closingMessages(d);
    return d.ask(kLimitPrompt, closing);
}

inline std::vector<Reply> zeroLimits(int count) { return std::vector<Reply>(static_cast<std::size_t>(count), "0"); }

// A folder holding an empty data file under the default name.
inline void addDataFile(const ScratchFolder& folder) { folder.write("DATA.TXT", ""); }

inline void addProgramCopy(const ScratchFolder& folder) {
    std::filesystem::copy_file(VARDELM_BINARY, folder.file("VARDELM2.EXE"));
    chmod(folder.file("VARDELM2.EXE").c_str(), 0755);
}

inline TerminalStart programStart(const ScratchFolder& folder, int rows = 25, int columns = 80) {
    TerminalStart start;
    start.program = VARDELM_BINARY;
    start.workingDirectory = folder.path;
    start.rows = rows;
    start.columns = columns;
    return start;
}

inline RedirectedRun redirectedProgram(const ScratchFolder& folder, std::string input) {
    RedirectedRun run;
    run.program = VARDELM_BINARY;
    run.workingDirectory = folder.path;
    run.input = std::move(input);
    return run;
}

// After the program has ended: the terminal as the test found it.
inline void expectTerminalRestored(const TerminalHarness& terminal) {
    EXPECT_EQ(terminal.terminalModeChanges(), "");
    EXPECT_TRUE(terminal.cursorVisible()) << "the cursor was left hidden";
}

}  // namespace program
