/*
 * Builds the text expected of the program while a test answers its prompts, and compares it with
 * what a terminal or the captured standard output holds. Transcript keeps two views of that text:
 * lines for the current screen, and output for the byte stream, cut into segments where the screen
 * is cleared. Dialogue puts a prompt into the script, waits until the program shows it, and only
 * then types the reply. Without a terminal the same steps run without waiting and collect the keys
 * in typed, so one description of a dialogue serves both kinds of run.
 */
#include "support/ProgramDialogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace program {

// Forgets the lines of the old screen but keeps the earlier output, opening a new segment after
// it. Both lists then have a last element, which write and lineEnd rely on.
void Transcript::clearScreen() {
    lines = {""};
    output.emplace_back();
}

void Transcript::write(std::string_view text) {
    lines.back() += text;
    output.back() += text;
}

void Transcript::lineEnd() {
    lines.emplace_back();
    output.back() += "\r\n";
}

void Transcript::writeLine(std::string_view text) {
    write(text);
    lineEnd();
}

void Transcript::prompt(std::string_view text) { write(std::string(text) + "? "); }

// Goes into lines alone: typed keys appear on the screen but are not expected in the output
// segments.
void Transcript::echo(std::string_view shown) { lines.back() += shown; }

void Transcript::enter(std::string_view shown) {
    echo(shown);
    lineEnd();
}

// After enter the current line is empty, so the first lineEnd leaves a blank row. With a message
// the text follows on a row of its own, then kRedo; without one, kRedo comes straight after the
// blank row.
void Transcript::redo(std::string_view message) {
    if (!message.empty()) {
        lineEnd();
        write(message);
    }
    lineEnd();
    writeLine(kRedo);
}

void Transcript::failure(std::string_view message) {
    lineEnd();
    write(std::string(message) + " in module VARDELM2 at address " + kLocation);
    lineEnd();
}

void Transcript::keyPrompt() {
    lineEnd();
    write(kKeyPrompt);
}

void Transcript::keyPressed() { lineEnd(); }

// The rows a W x H screen shows for the transcript (ASCII lines): every line
// fills rows of W columns, the text area is rows 1 to H-1 and keeps the last
// rows written, row H stays blank. Trailing blanks are trimmed.
std::vector<std::string> screenOf(const Transcript& transcript, int columns, int rows) {
    std::vector<std::string> all;
    auto width = static_cast<std::size_t>(columns);
    for (const auto& line : transcript.lines) {
        // An empty line would give the loop below no pass, yet it takes up a row.
        if (line.empty()) all.emplace_back();
        // At 80 columns a line of 170 characters becomes rows of 80, 80 and 10.
        for (std::size_t at = 0; at < line.size(); at += width) all.push_back(line.substr(at, width));
    }
    auto area = static_cast<std::size_t>(rows - 1);
    // With 25 rows the area is 24, so of 30 rows the first 6 are dropped, as if scrolled away.
    if (all.size() > area) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(area));
    // Pads a short screen and adds the blank last row, so the result has exactly `rows` entries.
    all.resize(static_cast<std::size_t>(rows));
    for (auto& row : all) row = trimTrailingBlanks(row);
    return all;
}

// Where the cursor stands; none while it waits behind the last column.
std::optional<ScreenPosition> cursorOf(const Transcript& transcript, int columns, int rows) {
    // Counts rows as screenOf does, rounding up: 80 characters at 80 columns take (80 + 79) / 80 =
    // 1 row, 81 take 2, and an empty line still takes 1.
    int used = 0;
    for (const auto& line : transcript.lines)
        used += std::max(1, static_cast<int>((line.size() + static_cast<std::size_t>(columns) - 1) /
                                             static_cast<std::size_t>(columns)));
    const std::string& last = transcript.lines.back();
    int length = static_cast<int>(last.size());
    // A line that exactly fills its rows has no column to name; screenIsScript then accepts the
    // cursor anywhere.
    if (length > 0 && length % columns == 0) return std::nullopt;
    // Positions count from 1: a last line of 85 characters at 80 columns puts the cursor in column
    // 6. The row stops at rows - 1, where the text scrolls.
    return ScreenPosition{std::min(used, rows - 1), length % columns + 1};
}

// The wildcard counts only in `expected`, so the order of the arguments matters. It stands for one
// digit or capital A to F; lower-case hex digits do not match.
bool sameText(std::string_view actual, std::string_view expected) {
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

std::string rowsText(const std::vector<std::string>& rows) {
    std::ostringstream text;
    for (std::size_t i = 0; i < rows.size(); ++i) text << (i < 9 ? "  " : " ") << i + 1 << " |" << rows[i] << "\n";
    return text.str();
}

// The final screen of a run against the rows expected.
testing::AssertionResult screenMatches(const std::vector<std::string>& actual,
                                       const std::vector<std::string>& expected) {
    // The sizes are compared first, so the loop never reads a row that `actual` does not have.
    bool same = actual.size() == expected.size();
    for (std::size_t row = 0; same && row < expected.size(); ++row) same = sameText(actual[row], expected[row]);
    if (same) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected:\n" << rowsText(expected) << "actual:\n" << rowsText(actual);
}

static std::string hexByte(unsigned char byte) {
    const char* digits = "0123456789abcdef";
    return {digits[byte >> 4], digits[byte & 15]};
}

// Control characters made visible, for messages about output bytes.
std::string visible(std::string_view bytes) {
    std::string text;
    // Bytes from 0x80 up pass unchanged; the cast keeps them from counting as negative, and so as
    // control characters, where char is signed. An escape byte becomes \x1b, and a line feed is
    // both named and carried out, to keep the message readable.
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
std::size_t findPattern(std::string_view text, std::string_view pattern, std::size_t from) {
    // Adding on the left instead of subtracting on the right avoids unsigned wrap-around when the
    // pattern is longer than the text; the result is then npos.
    for (std::size_t at = from; at + pattern.size() <= text.size(); ++at)
        if (sameText(text.substr(at, pattern.size()), pattern)) return at;
    return std::string_view::npos;
}

static bool hasLetterOrDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A redirected standard output holds the segments in order; between them
// (where the screen was cleared) no letter or digit.
testing::AssertionResult outputMatches(std::string_view actual, const Transcript& transcript) {
    std::size_t at = 0;
    for (const auto& segment : transcript.output) {
        if (segment.empty()) continue;
        std::size_t found = findPattern(actual, segment, at);
        // Takes the first match at or after `at`. Blanks, line ends and punctuation may stand
        // before it, but a letter or digit there means text the script does not know.
        if (found == std::string_view::npos || hasLetterOrDigit(actual.substr(at, found - at))) {
            return testing::AssertionFailure() << "standard output lacks, at byte " << at << ":\n"
                                               << visible(segment) << "\n--- the whole output:\n"
                                               << visible(actual);
        }
        // Moving past the match makes a segment that occurs twice in the script occur twice in the
        // output as well.
        at = found + segment.size();
    }
    if (hasLetterOrDigit(actual.substr(at)))
        return testing::AssertionFailure() << "standard output goes on after the expected text:\n"
                                           << visible(actual.substr(at)) << "\n--- the whole output:\n"
                                           << visible(actual);
    return testing::AssertionSuccess();
}

int Dialogue::columns() const { return terminal ? terminal->columns() : 80; }

int Dialogue::rows() const { return terminal ? terminal->rows() : 25; }

// Needs a terminal; showsScript tests for one before it gets here.
bool Dialogue::screenIsScriptRows() const {
    auto expected = screenOf(script, columns(), rows());
    auto actual = terminal->screenRows();
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (!sameText(actual[i], expected[i])) return false;
    return true;
}

bool Dialogue::screenIsScript() const {
    if (!screenIsScriptRows()) return false;
    auto cursor = cursorOf(script, columns(), rows());
    return !cursor || terminal->cursor() == *cursor;
}

bool Dialogue::showsScript(Milliseconds timeout) {
    if (terminal == nullptr) return true;
    if (outputCaptured) {
        // Only the segment since the last clear is awaited, at the end of what has been captured
        // so far; outputMatches is the check of the whole stream.
        const std::string& segment = script.output.back();
        return terminal->waitUntil(
            [&] {
                const std::string& all = terminal->capturedOutput();
                // The size is tested first, or the subtraction below would wrap while little
                // output has arrived.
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

// Without a terminal the keys add up in order to the whole input, in the form redirectedProgram
// takes.
void Dialogue::type(std::string_view keys) {
    if (terminal)
        terminal->sendKeys(keys);
    else
        typed += keys;
}

// The prompt enters the script before the wait and the reply after it, so no key is sent before
// the program asks. What the program shows for this reply is therefore checked only at the next
// wait. reply.shown may differ from reply.typed.
bool Dialogue::attempt(std::string_view prompt, const Reply& reply) {
    script.prompt(prompt);
    if (!showsScript()) return false;
    type(reply.typed + enterKey);
    script.enter(reply.shown);
    return true;
}

// Plays the refusals queued for this prompt before the real reply: with two queued, the prompt is
// answered three times, with a redo after each of the first two. Each refusal is used up, so when
// a prompt recurs, as kLimitPrompt does, they all fall on its first asking.
bool Dialogue::ask(const std::string& prompt, const Reply& reply) {
    auto& pending = refusals[prompt];
    while (!pending.empty()) {
        Refusal refusal = pending.front();
        pending.pop_front();
        if (!attempt(prompt, refusal.reply)) return false;
        script.redo(refusal.message);
    }
    return attempt(prompt, reply);
}

void banner(Dialogue& dialogue) {
    Transcript& s = dialogue.script;
    s.clearScreen();
    for (const auto& line :
         {std::string(), kBanner, std::string(), kVersion, std::string(), kRule, std::string(), std::string()})
        s.writeLine(line);
}

// The first screen: the four file names and two counts.
bool firstScreen(Dialogue& d, const Replies& r) {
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
bool classScreen(Dialogue& d, const Replies& r) {
    Transcript& s = d.script;
    s.clearScreen();
    s.writeLine("");
    if (!d.ask(kClassesPrompt, r.classes)) return false;
    s.writeLine("");
    s.writeLine("");
    s.writeLine(kLimitsHeading);
    // Each limit answers one prompt, so r.limits must hold as many replies as the program asks for
    // after the count in r.classes.
    for (const auto& limit : r.limits)
        if (!d.ask(kLimitPrompt, limit)) return false;
    // The clear removes this blank line from the screen at once, but the output segment keeps it,
    // so a captured run must contain it.
    s.writeLine("");
    s.clearScreen();
    return true;
}

void closingMessages(Dialogue& d) {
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
bool runWithoutSimulations(Dialogue& d, const Replies& r, const Reply& closing) {
    if (!firstScreen(d, r) || !classScreen(d, r)) return false;
    closingMessages(d);
    // The closing question uses the same prompt text as the limits. Refusals queued for that text
    // come up here only if r.limits is empty.
    return d.ask(kLimitPrompt, closing);
}

// `count` must not be negative, as the cast would turn it into a huge size.
std::vector<Reply> zeroLimits(int count) { return std::vector<Reply>(static_cast<std::size_t>(count), "0"); }

// A folder holding an empty data file under the default name.
void addDataFile(const ScratchFolder& folder) { folder.write("DATA.TXT", ""); }

void addProgramCopy(const ScratchFolder& folder) {
    // copy_file throws when the target exists, so this works once per folder.
    std::filesystem::copy_file(VARDELM_BINARY, folder.file("VARDELM2.EXE"));
    chmod(folder.file("VARDELM2.EXE").c_str(), 0755);
}

TerminalStart programStart(const ScratchFolder& folder, int rows, int columns) {
    TerminalStart start;
    start.program = VARDELM_BINARY;
    start.workingDirectory = folder.path;
    start.rows = rows;
    start.columns = columns;
    return start;
}

RedirectedRun redirectedProgram(const ScratchFolder& folder, std::string input) {
    RedirectedRun run;
    run.program = VARDELM_BINARY;
    run.workingDirectory = folder.path;
    run.input = std::move(input);
    return run;
}

// After the program has ended: the terminal as the test found it.
void expectTerminalRestored(const TerminalHarness& terminal) {
    EXPECT_EQ(terminal.terminalModeChanges(), "");
    EXPECT_TRUE(terminal.cursorVisible()) << "the cursor was left hidden";
}

TerminalHarness& DialogueRun::startOnTerminal(const int rows, const int columns) {
    return startOnTerminal(programStart(folder, rows, columns));
}

// Starting again replaces the earlier harness. d.terminal points into `started`, so it holds only
// as long as this harness does, and it is set anew at each start.
TerminalHarness& DialogueRun::startOnTerminal(const TerminalStart& start) {
    started.emplace(start);
    d.terminal = &*started;
    return *started;
}

}  // namespace program
