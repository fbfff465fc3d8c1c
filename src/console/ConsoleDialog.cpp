/*
 * Carries the dialogue with the user: text, reports and prompts go out, and replies come back as
 * texts or numbers. Output lands either in the screen model, which show turns into terminal bytes,
 * or in a byte stream for standard output that is gathered and flushed in blocks. The ask
 * functions share one loop that writes the prompt, collects a line key by key and parses it,
 * starting again until the parse gives a value. The ConsoleDialog from makeConsole holds all state
 * between calls, including keys that have arrived but not yet been used.
 */
#include "console/ConsoleDialog.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

#include "console/ReplyEditor.h"
#include "console/ReplyParsing.h"
#include "core/RunError.h"
#include "text/FreeLayout.h"

namespace vardelm {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(20);
constexpr std::size_t kStreamFlushSize = 1 << 16;

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

// Without a screen this does nothing. With `now` false, a call within 20 ms of the last drawing
// returns early and loses nothing: the model keeps its changes and pendingOutput its bytes until a
// later call draws them.
void show(ConsoleDialog& console, const bool now) {
    if (console.hasScreen) {
        const auto time = std::chrono::steady_clock::now();
        if (!now && time - console.lastShown < kRedrawInterval) return;
        console.lastShown = time;
        renderScreen(console.renderer, console.screen, console.pendingOutput);
        placeCursor(console.renderer, console.screen, console.pendingOutput);
        writeBytes(console.host->display, console.pendingOutput);
        console.pendingOutput.clear();
    }
}

// Called before the screen is cleared. While the program works, the terminal
// is drawn at most every kRedrawInterval: the first clearing after the
// interval has run out draws the screen it is about to clear. Drawing after a
// change instead shows the blank screen of a clearing, and the processing
// rows, which a clearing always follows, would never be seen.
void showBeforeClearing(ConsoleDialog& console) {
    const auto& cells = console.screen.cells;
    // A blank screen is not drawn, so it does not use up the interval that the next filled screen
    // needs.
    if (std::all_of(cells.begin(), cells.end(), [](unsigned char c) { return c == ' '; })) return;
    show(console, false);
}

void flushStream(ConsoleDialog& console) {
    writeBytes(STDOUT_FILENO, console.stream);
    console.stream.clear();
}

// Flushing is tested only at line ends, so the stream can pass 65536 bytes by the rest of a line
// before it is written.
void streamLineEnd(ConsoleDialog& console) {
    console.stream += "\r\n";
    console.streamColumn = 1;
    if (console.stream.size() >= kStreamFlushSize) flushStream(console);
}

void outputLineEnd(ConsoleDialog& console) {
    if (console.writesToScreen)
        lineEnd(console.screen);
    else
        streamLineEnd(console);
}

void outputItem(ConsoleDialog& console, const std::string_view text) {
    if (console.writesToScreen) {
        writeItem(console.screen, text);
        return;
    }
    // An item is not split across lines: at width 80 and column 71 there are 10 columns left, so
    // 11 characters start a new line. In column 1 the item is written whatever its length, since a
    // new line would give it no more room.
    const int columnsLeft = console.screen.width - console.streamColumn + 1;
    if (static_cast<long>(text.size()) > columnsLeft && console.streamColumn != 1) streamLineEnd(console);
    console.stream += text;
    console.streamColumn += static_cast<int>(text.size());
}

// Unlike outputItem, this makes no test of the room left on a stream line, so streamColumn may run
// past the width. The next item that is not empty then begins a new line.
void outputCharacters(ConsoleDialog& console, const std::string_view text) {
    if (console.writesToScreen) {
        putCharacters(console.screen, text);
        return;
    }
    console.stream += text;
    console.streamColumn += static_cast<int>(text.size());
}

// Where the reply's echo stands on the screen: its first character's row
// and column. The row moves up when the text area scrolls under the reply.
struct ReplyArea {
    // May fall to 0 or below when a long reply scrolls its own beginning off the top.
    int startRow = 1;
    int startColumn = 1;
    // The length at the last drawing, which tells drawReply how many old characters may need
    // blanking.
    std::size_t drawnLength = 0;
};

// Row and column of a place in the reply, scrolling the text area when the
// place lies below its last row.
std::pair<int, int> placeOf(ScreenModel& screen, ReplyArea& area, const std::size_t index) {
    // The reply is laid out as one run of cells counted from column 1 of its first row. At width
    // 80 with startColumn 75, index 10 gives offset 84, which is column 5 of the next row.
    const auto offset = static_cast<std::size_t>(area.startColumn - 1) + index;
    const auto width = static_cast<std::size_t>(screen.width);
    int row = area.startRow + static_cast<int>(offset / width);
    while (row > screen.height - 1) {
        scrollTextArea(screen);
        --area.startRow;
        --row;
    }
    return {row, static_cast<int>(offset % width) + 1};
}

void drawReply(ScreenModel& screen, ReplyArea& area, const ReplyEditor& editor) {
    const std::size_t length = editor.text.size();
    // Covers the old text as well as the new: when a reply shrinks from 12 to 9 characters, the
    // last three cells are overwritten with blanks.
    const std::size_t extent = std::max(length, area.drawnLength);
    for (std::size_t i = 0; i < extent; ++i) {
        const auto [row, column] = placeOf(screen, area, i);
        // Rows above 1 have scrolled off, and writing to them would fall outside the cells.
        if (row >= 1) cellAt(screen, row, column) = i < length ? static_cast<unsigned char>(editor.text[i]) : ' ';
    }
    area.drawnLength = length;
    const auto [row, column] = placeOf(screen, area, editor.position);
    screen.row = std::max(row, 1);
    screen.column = column;
}

// The cursor right behind the last character of the reply, in the column
// W+1 form when that character filled its row.
void cursorBehindReply(ScreenModel& screen, ReplyArea& area, const std::size_t length) {
    if (length == 0) {
        screen.row = std::max(area.startRow, 1);
        screen.column = area.startColumn;
        return;
    }
    // Places the last character and steps one column on. Asking for the place of index `length`
    // would instead wrap to the next row, and could scroll the text area, when the row is full.
    const auto [row, column] = placeOf(screen, area, length - 1);
    screen.row = std::max(row, 1);
    screen.column = column + 1;
}

// Hands out the oldest waiting key and reads more bytes only when none is left. The loop is needed
// because a byte may complete no key, while one read may also yield several, which stay queued for
// later calls.
Key nextKey(ConsoleDialog& console, const bool insertMode) {
    std::vector<Key> arrived;
    while (console.keys.empty()) {
        arrived.clear();
        if (console.host->keyboard >= 0) {
            // Everything written so far, the prompt included, must be visible before the read
            // blocks.
            flushStream(console);
            if (console.hasScreen) {
                console.pendingOutput += cursorShapeSequence(*console.host, insertMode);
                console.pendingOutput += kShowCursor;
                show(console, true);
            }
            int byte = readByte(console.host->keyboard, -1);
            if (byte == -3) fail(57);
            if (byte < 0) fail(62);
            feedTerminalByte(console.decoder, static_cast<unsigned char>(byte), arrived);
            while (hasPending(console.decoder)) {
                // Bytes that could already be a key by themselves, such as a lone escape, get only
                // escapeWaitMs for a successor. When none comes, flushPending turns what was
                // gathered into keys.
                const int wait = mayStandAlone(console.decoder) ? console.host->escapeWaitMs : -1;
                byte = readByte(console.host->keyboard, wait);
                if (byte < 0) {
                    flushPending(console.decoder, arrived);
                    break;
                }
                feedTerminalByte(console.decoder, static_cast<unsigned char>(byte), arrived);
            }
            // Only queued here; it goes out ahead of the next drawing, so the cursor stays hidden
            // while cells are rewritten.
            if (console.hasScreen) console.pendingOutput += kHideCursor;
        } else {
            flushConsole(console);
            const int byte = readByte(STDIN_FILENO, -1);
            if (byte == -3) fail(57);
            if (byte < 0) fail(62);
            feedRedirectedByte(console.redirected, static_cast<unsigned char>(byte), arrived);
        }
        console.keys.insert(console.keys.end(), arrived.begin(), arrived.end());
    }
    const Key key = console.keys.front();
    console.keys.pop_front();
    return key;
}

// Drops the queued keys and the type-ahead, so that input meant for the abandoned reply does not
// reach a later one. It does not return: RunInterrupt passes through readReply and ask to their
// caller.
void interruptReply(ConsoleDialog& console, ReplyArea& area, const ReplyEditor& editor) {
    console.keys.clear();
    discardTypeAhead();
    if (console.echoReplies) cursorBehindReply(console.screen, area, editor.text.size());
    outputCharacters(console, "*Break*");
    throw RunInterrupt{};
}

// Collects one reply line and writes the line end that follows it.
std::string readReply(ConsoleDialog& console) {
    ReplyEditor editor;
    ReplyArea area;
    if (console.echoReplies) {
        // A prompt that filled its row leaves the cursor in column W+1. The line is ended first,
        // and only then is the start of the reply recorded.
        if (console.screen.column > console.screen.width) lineEnd(console.screen);
        area.startRow = console.screen.row;
        area.startColumn = console.screen.column;
    }
    for (;;) {
        const Key key = nextKey(console, editor.insert);
        const EditResult result = applyKey(editor, key);
        if (result == EditResult::Bell) ringBell(console);
        if (result == EditResult::Break) interruptReply(console, area, editor);
        if (console.echoReplies) drawReply(console.screen, area, editor);
        if (result == EditResult::Done) break;
        show(console, false);
    }
    if (console.echoReplies) {
        cursorBehindReply(console.screen, area, editor.text.size());
        lineEnd(console.screen);
    }
    // When replies are echoed on the screen but output goes to the stream, both get a line end, as
    // the prompt stands in the stream.
    if (!console.writesToScreen) streamLineEnd(console);
    return editor.text;
}

// `parse` returns an optional, and an empty one means the wrong form. A RunError from it adds its
// own message before the same "Redo from start". Reading the reply lies outside the try, so a
// failed read or a break ends the dialogue instead of repeating the prompt.
template <typename Parse>
auto ask(ConsoleDialog& console, const std::string_view prompt, Parse parse) {
    for (;;) {
        outputCharacters(console, prompt);
        outputCharacters(console, "? ");
        const std::string reply = readReply(console);
        try {
            if (auto value = parse(reply)) return *value;
        } catch (const RunError& error) {
            outputLineEnd(console);
            outputItem(console, failureMessage(error.number));
        }
        outputLineEnd(console);
        outputItem(console, "Redo from start");
        outputLineEnd(console);
    }
}

}  // namespace

ConsoleDialog makeConsole(TerminalState& host) {
    ConsoleDialog console;
    // Only the address is kept, so `host` must outlive the console.
    console.host = &host;
    console.hasScreen = host.display >= 0;
    console.writesToScreen = host.outputIsConsole;
    console.echoReplies = console.hasScreen && (host.inputIsConsole || host.outputIsConsole);
    // Made even without a display, because its width also decides where stream lines are broken.
    console.screen = makeScreen(host.width, host.height);
    if (console.hasScreen) console.pendingOutput = kHideCursor;
    return console;
}

void clearScreen(ConsoleDialog& console) {
    if (console.hasScreen) {
        showBeforeClearing(console);
        clearScreen(console.screen);
    }
}

void writeText(ConsoleDialog& console, const std::string_view text) { outputItem(console, text); }

void writeLine(ConsoleDialog& console, const std::string_view text) {
    outputItem(console, text);
    outputLineEnd(console);
}

void writeNumberLine(ConsoleDialog& console, const Real value) {
    // The trailing blank belongs to the item and counts when its room is measured: a number of 10
    // characters needs 11 columns.
    outputItem(console, freeLayout(value) + " ");
    outputLineEnd(console);
}

std::string askText(ConsoleDialog& console, const std::string_view prompt) {
    return ask(console, prompt, [](const std::string& reply) { return parseTextReply(reply); });
}

Real askNumber(ConsoleDialog& console, const std::string_view prompt) {
    return ask(console, prompt, [](const std::string& reply) { return parseNumberReply(reply); });
}

Real askWholeNumber(ConsoleDialog& console, const std::string_view prompt) {
    return ask(console, prompt, [](const std::string& reply) {
        std::optional<Real> value = parseNumberReply(reply);
        // A fraction is treated as a reply of the wrong form: 2.5 truncates to 2, differs, and the
        // question is asked again.
        if (value && std::trunc(*value) != *value) value.reset();
        return value;
    });
}

void writeReport(ConsoleDialog& console, const std::string_view text) { outputCharacters(console, text); }

void writeReportLineEnd(ConsoleDialog& console) { outputLineEnd(console); }

void flushConsole(ConsoleDialog& console) {
    show(console, true);
    flushStream(console);
}

void waitForAnyKey(ConsoleDialog& console) {
    flushConsole(console);
    // Input that arrives before or during this pause is discarded, so a key pressed too early does
    // not end the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    discardTypeAhead();
    if (readByte(console.host->keyboard, -1) < 0) return;
    // The rest of a key's escape sequence belongs to the same press.
    while (readByte(console.host->keyboard, console.host->escapeWaitMs) >= 0) {}
}

void ringBell(ConsoleDialog& console) {
    // Queued with the drawing bytes, so it sounds at the next show that is not held back by the
    // interval.
    if (console.hasScreen) console.pendingOutput += '\a';
}

}  // namespace vardelm
