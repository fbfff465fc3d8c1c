/*
 * Keeps the character cells and the cursor that all output goes through. writeItem decides whether
 * a line end comes first, putCharacter wraps and stores, and lineEnd scrolls once the last text
 * row is reached. Clearings and scrolls are also recorded in the model, for a renderer to replay
 * and reset.
 */
#include "classic/console/ScreenModel.h"

#include <algorithm>

namespace vardelm {

ScreenModel makeScreen(const int width, const int height) {
    ScreenModel screen;
    screen.width = std::max(width, 1);
    // Two rows at least, so that the text area above the last row is never empty.
    screen.height = std::max(height, 2);
    screen.cells.assign(static_cast<std::size_t>(screen.width * screen.height), ' ');
    return screen;
}

// Row and column count from 1 and are not checked: column W+1 would address the next row's first
// cell.
static std::size_t indexOf(const ScreenModel& screen, const int row, const int column) {
    return static_cast<std::size_t>((row - 1) * screen.width + (column - 1));
}

unsigned char& cellAt(ScreenModel& screen, const int row, const int column) {
    return screen.cells[indexOf(screen, row, column)];
}

unsigned char cellAt(const ScreenModel& screen, const int row, const int column) {
    return screen.cells[indexOf(screen, row, column)];
}

void clearScreen(ScreenModel& screen) {
    std::fill(screen.cells.begin(), screen.cells.end(), ' ');
    screen.row = 1;
    screen.column = 1;
    screen.cleared = true;
    // A clearing supersedes the scrolls counted before it.
    screen.scrolledRows = 0;
}

void scrollTextArea(ScreenModel& screen) {
    const int lastRow = screen.height - 1;
    const auto rowStart = [&](int row) { return screen.cells.begin() + static_cast<long>(indexOf(screen, row, 1)); };
    // Copying forwards is right for this overlap, as each row moves to a lower address. The cursor
    // stays where it is, so callers adjust it themselves.
    std::copy(rowStart(2), rowStart(lastRow + 1), rowStart(1));
    std::fill(rowStart(lastRow), rowStart(lastRow + 1), ' ');
    ++screen.scrolledRows;
}

void lineEnd(ScreenModel& screen) {
    screen.column = 1;
    if (screen.row >= screen.height - 1)
        scrollTextArea(screen);
    else
        ++screen.row;
}

void putCharacter(ScreenModel& screen, const unsigned char character) {
    if (screen.column > screen.width) lineEnd(screen);
    cellAt(screen, screen.row, screen.column) = character;
    ++screen.column;
}

void putCharacters(ScreenModel& screen, const std::string_view text) {
    for (const char c : text) putCharacter(screen, static_cast<unsigned char>(c));
}

void writeItem(ScreenModel& screen, const std::string_view text) {
    // Column 75 of 80 leaves 6 columns: 6 characters stay on the row, 7 go to the next. Column W+1
    // leaves 0.
    const auto columnsLeft = static_cast<std::size_t>(std::max(screen.width - screen.column + 1, 0));
    if (text.size() > columnsLeft && screen.column != 1) lineEnd(screen);
    putCharacters(screen, text);
}

// The view points into the cells, so it shows later writes and must not outlive them.
std::string_view rowBytes(const ScreenModel& screen, const int row) {
    return {reinterpret_cast<const char*>(screen.cells.data()) + indexOf(screen, row, 1),
            static_cast<std::size_t>(screen.width)};
}

}  // namespace vardelm
