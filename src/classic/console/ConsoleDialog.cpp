#include "classic/console/ConsoleDialog.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "classic/console/ReplyEcho.h"
#include "classic/console/ReplyEditor.h"
#include "classic/console/ReplyParsing.h"
#include "core/RunError.h"
#include "text/FreeLayout.h"

namespace vardelm {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(20);
constexpr std::size_t kStreamFlushSize = 1 << 18;

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

void show(ConsoleDialog& console, const bool now) {
    if (console.hasScreen) {
        const auto time = std::chrono::steady_clock::now();
        if (!now && time - console.lastShown < kRedrawInterval) return;
        console.lastShown = time;
        int columns = 0;
        int rows = 0;
        if (takeResize(columns, rows)) resizeRenderer(console.renderer, columns, rows);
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
    if (std::all_of(cells.begin(), cells.end(), [](unsigned char c) { return c == ' '; })) return;
    show(console, false);
}

void flushStream(ConsoleDialog& console) {
    writeBytes(STDOUT_FILENO, std::string_view(console.stream.data(), console.streamLength));
    console.streamLength = 0;
    ++console.streamFlushes;
}

// The transcript of a batch run is mostly short items and line ends, many
// thousands of them: they are copied into the block, which goes out whenever
// it is full, whole, so that a file written from its start is written in
// whole pages (the host takes a write that begins or ends inside a page
// markedly more slowly).
void streamBytes(ConsoleDialog& console, std::string_view text) {
    while (!text.empty()) {
        if (console.streamLength == console.stream.size()) flushStream(console);
        const std::size_t taken = std::min(text.size(), console.stream.size() - console.streamLength);
        std::memcpy(console.stream.data() + console.streamLength, text.data(), taken);
        console.streamLength += taken;
        text.remove_prefix(taken);
    }
}

void streamLineEnd(ConsoleDialog& console) {
    console.streamColumn = 1;
    if (console.stream.size() - console.streamLength < 2) {
        streamBytes(console, "\r\n");
        return;
    }
    char* const end = console.stream.data() + console.streamLength;
    end[0] = '\r';
    end[1] = '\n';
    console.streamLength += 2;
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
    const int columnsLeft = console.screen.width - console.streamColumn + 1;
    if (static_cast<long>(text.size()) > columnsLeft && console.streamColumn != 1) streamLineEnd(console);
    streamBytes(console, text);
    console.streamColumn += static_cast<int>(text.size());
}

void outputCharacters(ConsoleDialog& console, const std::string_view text) {
    if (console.writesToScreen) {
        putCharacters(console.screen, text);
        return;
    }
    streamBytes(console, text);
    console.streamColumn += static_cast<int>(text.size());
}

Key nextKey(ConsoleDialog& console, const bool insertMode) {
    std::vector<Key> arrived;
    while (console.keys.empty()) {
        arrived.clear();
        if (console.host->keyboard >= 0) {
            flushStream(console);
            if (console.hasScreen) {
                console.pendingOutput += cursorShapeSequence(*console.host, insertMode);
                console.pendingOutput += kShowCursor;
                show(console, true);
            }
            int byte = readKey(console.host->keyboard, -1);
            if (byte == -4) continue;  // the terminal was resized: draw it again and wait on
            if (byte == -3) fail(57);
            if (byte < 0) fail(62);
            feedTerminalByte(console.decoder, static_cast<unsigned char>(byte), arrived);
            while (hasPending(console.decoder)) {
                const int wait = mayStandAlone(console.decoder) ? console.host->escapeWaitMs : -1;
                byte = readKey(console.host->keyboard, wait);
                if (byte == -4) {
                    show(console, true);
                    continue;
                }
                if (byte < 0) {
                    flushPending(console.decoder, arrived);
                    break;
                }
                feedTerminalByte(console.decoder, static_cast<unsigned char>(byte), arrived);
            }
            if (console.hasScreen) console.pendingOutput += kHideCursor;
        } else {
            // What was written goes out before a read that may wait, so that
            // whoever feeds the replies sees the question first. A byte read
            // ahead from a disk file is there without waiting; a screen is
            // still drawn for every key, as the keys are shown arriving.
            if (console.hasScreen || !inputByteAtHand()) flushConsole(console);
            const int byte = readInputByte();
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

void interruptReply(ConsoleDialog& console, ReplyEcho& echo, const ReplyEditor& editor) {
    console.keys.clear();
    discardTypeAhead();
    if (console.echoReplies) drawReplyEcho(console.screen, echo, editor.text, editor.text.size());
    outputCharacters(console, "*Break*");
    throw RunInterrupt{};
}

// Collects one reply line and writes the line end that follows it.
std::string readReply(ConsoleDialog& console) {
    ReplyEditor editor;
    ReplyEcho echo = startReplyEcho(console.screen);
    for (;;) {
        const Key key = nextKey(console, editor.insert);
        const EditResult result = applyKey(editor, key);
        if (result == EditResult::Bell) ringBell(console);
        if (result == EditResult::Break) interruptReply(console, echo, editor);
        const bool done = result == EditResult::Done;
        // Enter puts the cursor behind the whole reply before the line end.
        if (console.echoReplies)
            drawReplyEcho(console.screen, echo, editor.text, done ? editor.text.size() : editor.position);
        if (done) break;
        show(console, false);
    }
    if (console.echoReplies) lineEnd(console.screen);
    if (!console.writesToScreen) streamLineEnd(console);
    return editor.text;
}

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
    console.host = &host;
    console.hasScreen = host.display >= 0;
    console.writesToScreen = host.outputIsConsole;
    console.echoReplies = console.hasScreen && (host.inputIsConsole || host.outputIsConsole);
    console.screen = makeScreen(host.width, host.height);
    if (!console.writesToScreen) console.stream.resize(kStreamFlushSize);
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
    // Equal values have the same text (0 and -0 both " 0"); NaN is never
    // equal, so it is laid out anew.
    if (console.lastNumberLength == 0 || value != console.lastNumber) {
        std::size_t length = writeFreeLayout(value, console.lastNumberText.data());
        console.lastNumberText[length++] = ' ';
        console.lastNumber = value;
        console.lastNumberLength = length;
    }
    outputItem(console, std::string_view(console.lastNumberText.data(), console.lastNumberLength));
    outputLineEnd(console);
}

// A batch run writes the same processing rows for every class of a
// simulation, thousands of times: they begin with a line end, after which
// the item rules start from the first column, so the bytes depend only on
// what the rows hold and the width the items are laid out in. The bytes of
// the last rows are kept and copied again while these are the same (equal
// numbers have the same text).
void writeProcessingRows(ConsoleDialog& console, const std::string_view heading, const Real number,
                         const std::string_view blankRow) {
    const bool batch = !console.writesToScreen;
    if (batch && !console.rowsBytes.empty() && number == console.rowsNumber &&
        console.rowsWidth == console.screen.width && heading == console.rowsHeading && blankRow == console.rowsBlank) {
        streamBytes(console, console.rowsBytes);
        console.streamColumn = 1;
        return;
    }
    const std::size_t start = console.streamLength;
    const std::size_t flushes = console.streamFlushes;
    writeLine(console, "");
    writeLine(console, "");
    writeText(console, heading);
    writeNumberLine(console, number);
    writeLine(console, blankRow);
    console.rowsBytes.clear();
    // Rows split by a block written out in their middle are kept next time.
    if (!batch || console.streamFlushes != flushes || std::isnan(number)) return;
    console.rowsBytes.assign(console.stream.data() + start, console.streamLength - start);
    console.rowsHeading.assign(heading);
    console.rowsBlank.assign(blankRow);
    console.rowsNumber = number;
    console.rowsWidth = console.screen.width;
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
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    discardTypeAhead();
    int byte;
    while ((byte = readKey(console.host->keyboard, -1)) == -4) show(console, true);
    if (byte < 0) return;
    // The rest of a key's escape sequence belongs to the same press.
    while (readByte(console.host->keyboard, console.host->escapeWaitMs) >= 0) {}
}

void ringBell(ConsoleDialog& console) {
    if (console.hasScreen) console.pendingOutput += '\a';
}

}  // namespace vardelm
