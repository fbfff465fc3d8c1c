// The host side of the console: which standard handles are a terminal, the
// terminal's mode and size, raw key bytes and output bytes.
//
// Escape sequences this program writes to a terminal:
//   ESC [ 2 J, ESC [ r ; c H, ESC [ 1 ; n r, ESC D   drawing (ScreenRenderer.h)
//   ESC [ ? 25 l / ESC [ ? 25 h                       hide / show the cursor
//   ESC =                                             keypad in application mode (at start, when
//                                                     keys come from the terminal), so that keypad
//                                                     Enter arrives as SS3 M and not as an LF
//   ESC [ 4 SP q / ESC [ 2 SP q                       underline (overtype) / block (insert) cursor
//   ESC [ ? 2 c / ESC [ ? 4 c                         the same on the Linux console (TERM linux or
//                                                     linux-...): underline / half-height block
//   ESC 7, ESC [ r, ESC 8, ESC >, ESC [ ? 25 h        on every way out: whole-screen scrolling, the
//                                                     keypad in normal mode, the cursor shown, and
//   ESC [ 0 SP q  (Linux console: ESC [ ? 0 c)        the default cursor shape
//   BEL                                               the bell
// Key sequences accepted are listed in KeyDecoder.cpp.
//
// The terminal's size is read at start and again after SIGWINCH (the screen
// keeps its first size; the console draws it anew on the resized terminal).
//
// The terminal's settings are saved at start and restored on every way out:
// the end, a failure, the interrupt, the restart, and the signals that end
// the run (run/Termination.h). The interrupt key raises no signal: the
// terminal runs with signals off and the dialogue reads Ctrl-C as a key.
//
// Redirected standard input from a disk file is read ahead in blocks; on the
// same ways out its offset is put back behind the last byte the dialogue
// took, so that whatever follows the replies is left to the next reader (the
// new start of a restart, the shell's next command) as reading it byte by
// byte leaves it. A pipe, a terminal or any other device is read one byte at
// a time, since what was read from it cannot be given back.
#pragma once

#include <string_view>

namespace vardelm {

struct TerminalState {
    bool inputIsConsole = false;   // standard input is a terminal
    bool outputIsConsole = false;  // standard output is a terminal
    int keyboard = -1;             // descriptor keys are read from, -1 without a terminal
    int display = -1;              // descriptor the screen is drawn on, -1 without one
    int width = 80;
    int height = 25;
    bool linuxConsole = false;  // the cursor shapes in the Linux console's own form
    int escapeWaitMs = 100;     // how long a lone Esc waits for the rest of a sequence
};

// Whether TERM names the Linux console, which knows its own cursor-shape
// sequences and not those of xterm.
bool namesLinuxConsole(const char* term);

// The wait after a lone Esc: ESCDELAY milliseconds (0 to 10000) when it is
// set to a whole number, 100 ms otherwise.
int escapeWaitFrom(const char* escDelay);

// The cursor for overtype (underline) or insert mode (half-height block), in
// the form the terminal knows.
const char* cursorShapeSequence(const TerminalState& state, bool insert);

// Fixes the console flags, saves and switches the terminal's mode. Called
// once at start.
TerminalState& startTerminal();
TerminalState& terminal();

// Puts the terminal back as it was found. Safe to call more than once.
void restoreTerminal();

// The same from a signal handler: only calls that are safe there.
void restoreTerminalInSignalHandler();

void writeBytes(int descriptor, std::string_view bytes);

// As readByte, for the keys of the terminal: returns -4 as soon as the
// terminal is resized while it waits.
int readKey(int descriptor, int timeoutMs);

// True once after each resize of the terminal (SIGWINCH), with its new size.
bool takeResize(int& columns, int& rows);

// One byte from a descriptor; waits at most `timeoutMs` (-1: without limit).
// Returns the byte, -1 at the end of the input, -2 when the time ran out,
// -3 on a read error.
int readByte(int descriptor, int timeoutMs);

// Drops every key waiting in the terminal's input queue.
void discardTypeAhead();

// The next byte of redirected standard input, waiting for it as long as it
// takes: the byte, -1 at the end of the input, -3 on a read error.
int readInputByte();

// True when the next byte of redirected standard input is already at hand,
// read ahead from a disk file, so that taking it cannot wait.
bool inputByteAtHand();

// Redirected standard input: consumes the next byte when it is an LF, and
// leaves any other byte in place. Used before the restart, so that the LF of
// a CR LF line end does not reach the new start as an Enter of its own.
void dropLineFeedAhead();

}  // namespace vardelm
