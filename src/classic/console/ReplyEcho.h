// The echo of a reply on the screen model. The reply starts where the prompt
// left the cursor, which may be column W+1 when the prompt filled its row,
// and runs on over the following rows. Pure: the console draws the model.
//
// The cursor stands on the character at the editing position or, at the end
// of the reply, right behind its last character (column W+1 when that filled
// its row): nothing moves to the next row before a character is typed there.
// The row of the cursor is always inside the text area: below it the text
// area scrolls; above it (a reply longer than the text area, edited near its
// start) the reply is shown again from the cursor's row at the top, what
// stood left of the reply on that row being blank, as it scrolled away.
#pragma once

#include <cstddef>
#include <string_view>

#include "classic/console/ScreenModel.h"

namespace vardelm {

struct ReplyEcho {
    int startRow = 1;  // may lie above row 1 once the reply has scrolled up
    int startColumn = 1;
    std::size_t drawnLength = 0;  // characters the screen shows of the reply
};

// A reply about to be typed at the screen's cursor.
ReplyEcho startReplyEcho(const ScreenModel& screen);

// Draws `text` with the cursor at `cursor` (0 to the text's length).
void drawReplyEcho(ScreenModel& screen, ReplyEcho& echo, std::string_view text, std::size_t cursor);

}  // namespace vardelm
