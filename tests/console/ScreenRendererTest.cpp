// The renderer's bytes fed into a terminal emulator must give the model's grid.
#include <gtest/gtest.h>

#include <vterm.h>
#include <string>

#include "console/ScreenModel.h"
#include "console/ScreenRenderer.h"
#include "text/CodePage437.h"

using namespace vardelm;

namespace {

struct Emulator {
    VTerm* vt;
    VTermScreen* screen;
    Emulator(int rows, int columns) : vt(vterm_new(rows, columns)), screen(vterm_obtain_screen(vt)) {
        vterm_set_utf8(vt, 1);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vt); }
    void feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
    char32_t at(int row, int column) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
        return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    }
};

char32_t codePointOf(unsigned char byte) {
    const std::string_view utf8 = glyphUtf8(byte);
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
    if (utf8.size() == 1) return b(0);
    if (utf8.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

void expectSameGrid(const ScreenModel& model, Emulator& emulator) {
    for (int row = 1; row <= model.height; ++row)
        for (int column = 1; column <= model.width; ++column) {
            const unsigned char byte = cellAt(model, row, column);
            const char32_t wanted = byte == 0 || byte == 0xFF ? U' ' : codePointOf(byte);
            const char32_t shown = emulator.at(row, column) == 0xA0 ? U' ' : emulator.at(row, column);
            ASSERT_EQ(shown, wanted) << "row " << row << " column " << column;
        }
}

TEST(ScreenRenderer, WritingScrollingAndClearingReachTheTerminalAsInTheModel) {
    ScreenModel model = makeScreen(12, 5);
    ScreenRenderer renderer;
    Emulator emulator(5, 12);
    std::string out;
    const auto step = [&] {
        out.clear();
        renderScreen(renderer, model, out);
        placeCursor(renderer, model, out);
        emulator.feed(out);
        expectSameGrid(model, emulator);
    };
    putCharacters(model, "Hello, world");
    step();
    for (int i = 0; i < 6; ++i) {
        lineEnd(model);
        putCharacters(model, "line " + std::to_string(i));
        step();
    }
    putCharacters(model, std::string("\x01\x02\x7F\xB0\xDB", 5));  // glyphs of control and graphic bytes
    step();
    for (int i = 0; i < 9; ++i) lineEnd(model);  // more rows than the text area holds
    putCharacters(model, "after");
    step();
    clearScreen(model);
    putCharacters(model, "cleared");
    step();
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(emulator.vt), &cursor);
    EXPECT_EQ(cursor.row + 1, model.row);
    EXPECT_EQ(cursor.col + 1, model.column);
}

TEST(ScreenRenderer, UnchangedModelWritesNothingButTheCursor) {
    ScreenModel model = makeScreen(10, 4);
    ScreenRenderer renderer;
    std::string out;
    putCharacters(model, "abc");
    renderScreen(renderer, model, out);
    out.clear();
    renderScreen(renderer, model, out);
    EXPECT_EQ(out, "");
}

}  // namespace
