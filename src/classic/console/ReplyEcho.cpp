/*
 * Lays a reply out over the screen rows from the place recorded when it began, and redraws it
 * whole on each call. A character's place follows from startRow, startColumn and its index, so
 * startRow has to shift whenever the text area scrolls. startReplyEcho comes first, while the
 * model's cursor still stands behind the prompt, because drawReplyEcho moves that cursor to the
 * editing position.
 */
#include "classic/console/ReplyEcho.h"

#include <algorithm>
#include <utility>

namespace vardelm {

namespace {

// The row (possibly outside the text area) and column of a character.
std::pair<int, int> placeOf(const ScreenModel& screen, const ReplyEcho& echo, const std::size_t index) {
    // With 80 columns, a start in column 81 gives index 0 the offset 80, hence column 1 of the
    // next row.
    const auto offset = static_cast<std::size_t>(echo.startColumn - 1) + index;
    const auto width = static_cast<std::size_t>(screen.width);
    return {echo.startRow + static_cast<int>(offset / width), static_cast<int>(offset % width) + 1};
}

std::pair<int, int> cursorPlace(const ScreenModel& screen, const ReplyEcho& echo, const std::size_t length,
                                const std::size_t cursor) {
    if (cursor < length) return placeOf(screen, echo, cursor);
    // An empty reply has no last character, and length - 1 would wrap around.
    if (length == 0) return {echo.startRow, echo.startColumn};
    const auto [row, column] = placeOf(screen, echo, length - 1);
    return {row, column + 1};
}

}  // namespace

ReplyEcho startReplyEcho(const ScreenModel& screen) {
    ReplyEcho echo;
    echo.startRow = screen.row;
    echo.startColumn = screen.column;
    return echo;
}

void drawReplyEcho(ScreenModel& screen, ReplyEcho& echo, const std::string_view text, const std::size_t cursor) {
    const int lastRow = screen.height - 1;
    const auto [placedRow, column] = cursorPlace(screen, echo, text.size(), cursor);
    int row = placedRow;
    while (row > lastRow) {
        scrollTextArea(screen);
        --echo.startRow;
        --row;
    }
    if (row < 1) {
        // A cursor on row -2 moves the start down by 3, which brings the cursor to row 1.
        echo.startRow += 1 - row;
        row = 1;
        for (int r = 1; r <= lastRow; ++r)
            for (int c = 1; c <= screen.width; ++c) cellAt(screen, r, c) = ' ';
    }
    // Runs over the previous length too, so that the tail of a shortened reply is blanked.
    const std::size_t extent = std::max(text.size(), echo.drawnLength);
    for (std::size_t i = 0; i < extent; ++i) {
        const auto [r, c] = placeOf(screen, echo, i);
        if (r > lastRow) break;
        if (r >= 1) cellAt(screen, r, c) = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
    }
    echo.drawnLength = text.size();
    screen.row = row;
    screen.column = column;
}

}  // namespace vardelm
