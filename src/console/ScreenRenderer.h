// Turns the screen model into terminal output: it keeps what the terminal
// shows and writes only the difference, as explicit cursor placements and
// glyphs. Pure: the caller sends the bytes. Sequences written:
//   ESC [ 2 J         erase the whole display (the model was cleared)
//   ESC [ r ; c H     place the cursor (1-based row and column)
//   ESC [ 1 ; H-1 r   scrolling region rows 1 to H-1 (once, at the first render)
//   ESC D             index: scroll the region up one row (at its last row)
// and the UTF-8 glyph of each byte (code page 437).
#pragma once

#include <string>
#include <vector>

#include "console/ScreenModel.h"

namespace vardelm {

struct ScreenRenderer {
    std::vector<unsigned char> drawn;  // what the terminal shows now
    bool regionSet = false;
    int cursorRow = 0;  // where the terminal's cursor is known to be; 0 when unknown
    int cursorColumn = 0;
};

void renderScreen(ScreenRenderer& renderer, ScreenModel& screen, std::string& out);

// Puts the terminal's cursor on the model's cursor (column W+1 shows in column W).
void placeCursor(ScreenRenderer& renderer, const ScreenModel& screen, std::string& out);

}  // namespace vardelm
