/*
 * Brings the terminal in line with the screen model by comparing each wanted cell with the copy in
 * `drawn` and writing only those that differ. Large changes, a clearing or a scroll, are first
 * applied to terminal and copy alike, so that the comparison starts from what is really displayed.
 * Both functions append to `out` and share the remembered cursor place, so the bytes must reach
 * the terminal complete and in order.
 */
#include "console/ScreenRenderer.h"

#include <algorithm>

#include "text/CodePage437.h"

namespace vardelm {

namespace {

void moveTo(ScreenRenderer& renderer, const int row, const int column, std::string& out) {
    if (renderer.cursorRow == row && renderer.cursorColumn == column) return;
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
    renderer.cursorRow = row;
    renderer.cursorColumn = column;
}

}  // namespace

void renderScreen(ScreenRenderer& renderer, ScreenModel& screen, std::string& out) {
    const int width = screen.width;
    const int textRows = screen.height - 1;
    if (!renderer.regionSet) {
        out += "\x1b[1;" + std::to_string(textRows) + "r";
        renderer.regionSet = true;
        // Setting the region moves the terminal's cursor, so its place is marked unknown. The
        // first render also erases, as the display's earlier content is not known.
        renderer.cursorRow = 0;
        screen.cleared = true;
    }
    if (renderer.drawn.size() != screen.cells.size()) screen.cleared = true;
    // Once as many rows have scrolled as the text area holds, none of its old rows remain, and
    // erasing replaces the scroll.
    if (screen.cleared || screen.scrolledRows >= textRows) {
        out += "\x1b[2J";
        renderer.drawn.assign(screen.cells.size(), ' ');
    } else if (screen.scrolledRows > 0) {
        // Index scrolls only from the region's last row.
        moveTo(renderer, textRows, 1, out);
        for (int i = 0; i < screen.scrolledRows; ++i)
            out +=
                "\x1b"
                "D";
        const auto rowLength = static_cast<std::size_t>(width);
        const auto shift = static_cast<std::size_t>(screen.scrolledRows) * rowLength;
        const auto areaEnd = static_cast<std::size_t>(textRows) * rowLength;
        // With 25 rows of 80 and two rows scrolled, cells 160 to 1919 move to 0 and 1760 to 1919
        // become blank; the bottom row, outside the region, stays.
        std::copy(renderer.drawn.begin() + static_cast<long>(shift),
                  renderer.drawn.begin() + static_cast<long>(areaEnd), renderer.drawn.begin());
        std::fill(renderer.drawn.begin() + static_cast<long>(areaEnd - shift),
                  renderer.drawn.begin() + static_cast<long>(areaEnd), ' ');
    }
    screen.cleared = false;
    screen.scrolledRows = 0;

    for (int row = 1; row <= screen.height; ++row) {
        for (int column = 1; column <= width; ++column) {
            const auto index = static_cast<std::size_t>((row - 1) * width + (column - 1));
            const unsigned char wanted = screen.cells[index];
            if (renderer.drawn[index] == wanted) continue;
            // Writes nothing between neighbouring changed cells, since each glyph has already
            // advanced the cursor.
            moveTo(renderer, row, column, out);
            out += glyphUtf8(wanted);
            renderer.drawn[index] = wanted;
            // After the last column the terminal's cursor position is its own affair.
            renderer.cursorColumn = column < width ? column + 1 : 0;
            if (renderer.cursorColumn == 0) renderer.cursorRow = 0;
        }
    }
}

void placeCursor(ScreenRenderer& renderer, const ScreenModel& screen, std::string& out) {
    moveTo(renderer, screen.row, std::min(screen.column, screen.width), out);
}

}  // namespace vardelm
