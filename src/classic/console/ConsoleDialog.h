// The console dialogue: clearing, writing lines and numbers, and questions
// with an edited reply line. Writes go to the screen when standard output is
// the terminal, otherwise to standard output as a stream with CR LF line
// ends. The reply is echoed on the screen (when there is one and either the
// keys come from it or it shows the dialogue), never on standard output.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "classic/console/KeyDecoder.h"
#include "classic/console/Keys.h"
#include "classic/console/ScreenModel.h"
#include "classic/console/ScreenRenderer.h"
#include "classic/console/Terminal.h"
#include "core/Arithmetic.h"
#include "text/FreeLayout.h"

namespace vardelm {

struct ConsoleDialog {
    TerminalState* host = nullptr;
    bool hasScreen = false;       // a terminal to draw on
    bool writesToScreen = false;  // standard output is that terminal
    bool echoReplies = false;
    ScreenModel screen;
    ScreenRenderer renderer;
    std::string pendingOutput;  // bytes for the terminal, not yet written
    // Bytes for redirected standard output not yet written: the first
    // `streamLength` of `stream`, a block of fixed size.
    std::string stream;
    std::size_t streamLength = 0;
    int streamColumn = 1;
    // The last number writeNumberLine wrote and its text: the processing
    // rows repeat the simulation's number for every class.
    Real lastNumber = 0;
    std::array<char, kFreeLayoutRoom + 1> lastNumberText{};
    std::size_t lastNumberLength = 0;  // 0 until a number is written
    // Counts the blocks of `stream` written out.
    std::size_t streamFlushes = 0;
    // The batch bytes of the last processing rows and what they were made of.
    std::string rowsBytes;
    std::string rowsHeading;
    std::string rowsBlank;
    Real rowsNumber = 0;
    int rowsWidth = 0;
    KeyDecoder decoder;
    RedirectedDecoder redirected;
    std::deque<Key> keys;
    std::chrono::steady_clock::time_point lastShown{};
};

ConsoleDialog makeConsole(TerminalState& host);

void clearScreen(ConsoleDialog& console);
void writeText(ConsoleDialog& console, std::string_view text);
void writeLine(ConsoleDialog& console, std::string_view text);
void writeNumberLine(ConsoleDialog& console, Real value);
// The processing rows of one class: two empty lines, `heading` followed by
// `number` on a line, and `blankRow` on a line of its own.
void writeProcessingRows(ConsoleDialog& console, std::string_view heading, Real number, std::string_view blankRow);

std::string askText(ConsoleDialog& console, std::string_view prompt);
Real askNumber(ConsoleDialog& console, std::string_view prompt);
// As askNumber, but a reply that is not a whole number is asked again.
Real askWholeNumber(ConsoleDialog& console, std::string_view prompt);

// Standard output past the screen layer, for the failure report and the
// closing texts: characters one by one, no item rule.
void writeReport(ConsoleDialog& console, std::string_view text);
void writeReportLineEnd(ConsoleDialog& console);

// Writes out everything held back, to the screen and to standard output.
void flushConsole(ConsoleDialog& console);

// Waits for one key press on the terminal and reads it without echo.
void waitForAnyKey(ConsoleDialog& console);

void ringBell(ConsoleDialog& console);

}  // namespace vardelm
