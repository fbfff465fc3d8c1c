// The text screen as the dialogue sees it: W columns by H rows of bytes, rows
// 1 to H-1 forming the text area (row H is never written), and a cursor whose
// column may be W+1, meaning the last column of its row has just been written.
// Pure: the renderer turns the model into terminal output.
#pragma once

#include <string_view>
#include <vector>

namespace vardelm {

struct ScreenModel {
    int width = 80;
    int height = 25;
    std::vector<unsigned char> cells;  // row-major, height rows of width bytes
    int row = 1;
    int column = 1;
    // What happened since the renderer last drew: a clearing, and the number
    // of rows the text area scrolled after it.
    bool cleared = true;
    int scrolledRows = 0;
};

ScreenModel makeScreen(int width, int height);

unsigned char& cellAt(ScreenModel& screen, int row, int column);
unsigned char cellAt(const ScreenModel& screen, int row, int column);

void clearScreen(ScreenModel& screen);

// Scrolls rows 1 to H-1 up by one; row 1 is lost, row H-1 becomes blank.
void scrollTextArea(ScreenModel& screen);

// A line end: column 1 of the next row, scrolling on row H-1.
void lineEnd(ScreenModel& screen);

// One character at the cursor; from column W+1 a line end comes first.
void putCharacter(ScreenModel& screen, unsigned char character);

// Characters one by one, no item rule (prompts, the reply's echo, reports).
void putCharacters(ScreenModel& screen, std::string_view text);

// An item: when it is longer than the columns left and the cursor is not in
// column 1, a line end comes first, so a short item is never split.
void writeItem(ScreenModel& screen, std::string_view text);

// The text of one row, trailing blanks kept.
std::string_view rowBytes(const ScreenModel& screen, int row);

}  // namespace vardelm
