// Turns the screen model into terminal output: it keeps what the terminal
// shows and writes only the difference, as explicit cursor placements and
// glyphs. Pure: the caller sends the bytes. Sequences written:
//   ESC [ 2 J         erase the whole display (the model was cleared, or the
//                     terminal was resized)
//   ESC [ r ; c H     place the cursor (1-based row and column)
//   ESC [ 1 ; n r     scrolling region rows 1 to n, the rows that show the
//                     text area (at the first render and after a resize)
//   ESC D             index: scroll the region up one row (at its last row)
// and the UTF-8 glyph of each byte (code page 437).
//
// The model keeps the size the terminal had at start. A terminal at least
// that large shows the model in its top left corner and nothing below the
// text area. A smaller one shows as much of the text area as fits in its
// rows 1 to R-1 (R its rows, C its columns): the rows from the top down to
// the cursor's row, or the R-1 rows that end at the cursor's row when it lies
// lower; and likewise the columns from the first, or the C columns that end
// at the cursor's column.
#pragma once

#include <string>
#include <vector>

#include "classic/console/ScreenModel.h"

namespace vardelm {

struct ScreenRenderer {
    int terminalColumns = 0;  // the terminal's size; 0 until known, then the model's size is taken
    int terminalRows = 0;
    std::vector<unsigned char> drawn;  // what the terminal shows of the view, row by row
    bool regionSet = false;
    int top = 1;  // the model's row and column shown in the terminal's first row and column
    int left = 1;
    int cursorRow = 0;  // where the terminal's cursor is known to be; 0 when unknown
    int cursorColumn = 0;
};

// The terminal now has this size: the next render sets the scrolling region
// again and draws the whole view anew.
void resizeRenderer(ScreenRenderer& renderer, int columns, int rows);

void renderScreen(ScreenRenderer& renderer, ScreenModel& screen, std::string& out);

// Puts the terminal's cursor on the model's cursor (column W+1 shows in column W).
void placeCursor(ScreenRenderer& renderer, const ScreenModel& screen, std::string& out);

}  // namespace vardelm
