/*
 * Brings a terminal up to date with the model by comparing each visible cell with a copy of what
 * was last sent. renderScreen picks the visible part, clears or scrolls the terminal and its copy
 * alike, then sends the cells that still differ. placeCursor comes after it, since it relies on
 * the top and left stored there. Both go through moveTo, which leaves out placements the terminal
 * does not need.
 */
#include "classic/console/ScreenRenderer.h"

#include <algorithm>

#include "text/CodePage437.h"

namespace vardelm {

namespace {

struct View {
    int rows;  // rows of the text area shown, from renderer.top
    int columns;
};

// The model's last row is left out and at least one row is kept: a model of 25 rows shows 23 on a
// terminal of 24, and 24 on one of 30.
View viewOf(const ScreenRenderer& renderer, const ScreenModel& screen) {
    const int terminalRows = renderer.terminalRows > 0 ? renderer.terminalRows : screen.height;
    const int terminalColumns = renderer.terminalColumns > 0 ? renderer.terminalColumns : screen.width;
    return {std::max(1, std::min(screen.height, terminalRows) - 1), std::min(screen.width, terminalColumns)};
}

// The first row or column shown: 1, or the one that puts `at` on the last
// of `span` places.
int firstShown(const int at, const int span) { return std::max(1, at - span + 1); }

void moveTo(ScreenRenderer& renderer, const int row, const int column, std::string& out) {
    // Places count from 1, so a stored 0 never matches and forces the sequence out.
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

void resizeRenderer(ScreenRenderer& renderer, const int columns, const int rows) {
    renderer.terminalColumns = columns;
    renderer.terminalRows = rows;
    renderer.regionSet = false;
    // An empty copy no longer matches the view's size, which makes the next render start over.
    renderer.drawn.clear();
}

void renderScreen(ScreenRenderer& renderer, ScreenModel& screen, std::string& out) {
    const View view = viewOf(renderer, screen);
    // With the cursor on row 24 and 20 rows shown, the view starts at row 5.
    const int top = firstShown(std::min(screen.row, screen.height - 1), view.rows);
    const int left = firstShown(std::min(screen.column, screen.width), view.columns);
    const auto cells = static_cast<std::size_t>(view.rows * view.columns);
    bool redraw = screen.cleared || renderer.drawn.size() != cells;
    if (!renderer.regionSet) {
        out += "\x1b[1;" + std::to_string(view.rows) + "r";
        renderer.regionSet = true;
        // Setting the scrolling region moves the terminal's cursor, so its place no longer counts
        // as known.
        renderer.cursorRow = 0;
        redraw = true;
    }
    // How far the shown rows have moved up since the last render: by the
    // text area's scrolling and by the view following the cursor.
    const int shift = screen.scrolledRows + (top - renderer.top);
    // Scrolling helps only if some shown rows stay and move up. A sideways move, a move down or a
    // shift by the whole view starts from a blank display instead.
    if (redraw || left != renderer.left || shift >= view.rows || shift < 0) {
        out += "\x1b[2J";
        renderer.drawn.assign(cells, ' ');
    } else if (shift > 0) {
        // ESC D scrolls only from the region's last row; elsewhere it would just move the cursor
        // down.
        moveTo(renderer, view.rows, 1, out);
        for (int i = 0; i < shift; ++i)
            out +=
                "\x1b"
                "D";
        const auto rowLength = static_cast<std::size_t>(view.columns);
        const auto moved = static_cast<std::size_t>(shift) * rowLength;
        // The copy has to move exactly as the terminal did: a shift of 2 with 80 columns drops the
        // first 160 cells and blanks the last 160.
        std::copy(renderer.drawn.begin() + static_cast<long>(moved), renderer.drawn.end(), renderer.drawn.begin());
        std::fill(renderer.drawn.end() - static_cast<long>(moved), renderer.drawn.end(), ' ');
    }
    // Cleared only now that the shift has been worked out; left standing, the same scroll would be
    // sent again at the next render.
    screen.cleared = false;
    screen.scrolledRows = 0;
    renderer.top = top;
    renderer.left = left;

    for (int row = 1; row <= view.rows; ++row) {
        for (int column = 1; column <= view.columns; ++column) {
            const auto index = static_cast<std::size_t>((row - 1) * view.columns + (column - 1));
            const unsigned char wanted = cellAt(screen, top + row - 1, left + column - 1);
            if (renderer.drawn[index] == wanted) continue;
            moveTo(renderer, row, column, out);
            out += glyphUtf8(wanted);
            renderer.drawn[index] = wanted;
            // After the terminal's last column its cursor position is its own affair.
            const bool lastColumn = column == (renderer.terminalColumns > 0 ? renderer.terminalColumns : screen.width);
            // Elsewhere the cursor has moved one column on, so a run of changed cells needs a
            // single placement.
            renderer.cursorColumn = lastColumn ? 0 : column + 1;
            if (lastColumn) renderer.cursorRow = 0;
        }
    }
}

void placeCursor(ScreenRenderer& renderer, const ScreenModel& screen, std::string& out) {
    // Model row 24 in a view starting at row 5 is terminal row 20.
    const int row = std::min(screen.row, screen.height - 1) - renderer.top + 1;
    const int column = std::min(screen.column, screen.width) - renderer.left + 1;
    moveTo(renderer, row, column, out);
}

}  // namespace vardelm
