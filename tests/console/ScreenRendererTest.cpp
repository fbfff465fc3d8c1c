// The renderer's bytes fed into a terminal emulator must give the model's grid.
#include <gtest/gtest.h>

#include <vterm.h>
#include <algorithm>
#include <random>
#include <string>

#include "classic/console/ScreenModel.h"
#include "classic/console/ScreenRenderer.h"
#include "text/CodePage437.h"

using namespace vardelm;

namespace {

// Owns the VTerm and frees it; the screen is obtained from vt, so vt has to stay declared first,
// as members are initialised in that order. UTF-8 is switched on because the glyphs arrive in that
// encoding.
struct Emulator {
    VTerm* vt;
    VTermScreen* screen;
    Emulator(int rows, int columns) : vt(vterm_new(rows, columns)), screen(vterm_obtain_screen(vt)) {
        vterm_set_utf8(vt, 1);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vt); }
    void feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
    // Takes positions from 1, as the model does, while libvterm counts from 0. A cell never
    // written has no character and reads as a blank.
    char32_t at(int row, int column) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
        return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    }
};

// Joins the payload bits of a sequence of one to three bytes. For E2 96 91 that is 0x2000 | 0x580
// | 0x11 = 0x2591.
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
            // Bytes 0 and 0xFF both count as blanks, and a no-break space in the terminal is
            // treated likewise, so only visible differences fail.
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
    // The emulator keeps its contents from step to step, so output that draws only changes is
    // tested against what is already shown. Clearing out first keeps old bytes from being fed
    // again.
    const auto step = [&] {
        out.clear();
        renderScreen(renderer, model, out);
        placeCursor(renderer, model, out);
        emulator.feed(out);
        expectSameGrid(model, emulator);
    };
    // Exactly 12 characters fill the row, so the first drawing happens with the cursor past the
    // last column.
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

// A terminal of another size than the model: what it shows after every
// step, compared with the part of the model it should show (the rows down to
// the cursor's row, or those ending there; the columns likewise), and
// nothing in its other cells.
TEST(ScreenRenderer, ResizedTerminalShowsThePartOfTheModelAroundTheCursor) {
    struct Size {
        int rows;
        int columns;
    };
    // Against a model of 6 rows by 12 columns these are smaller both ways, shorter only, larger
    // both ways and narrower only.
    for (const Size size : {Size{4, 7}, Size{3, 12}, Size{9, 15}, Size{6, 5}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        ScreenModel model = makeScreen(12, 6);
        ScreenRenderer renderer;
        Emulator emulator(6, 12);
        std::string out;
        const auto render = [&] {
            out.clear();
            renderScreen(renderer, model, out);
            placeCursor(renderer, model, out);
            emulator.feed(out);
        };
        putCharacters(model, "before");
        render();
        vterm_set_size(emulator.vt, size.rows, size.columns);
        // Takes columns before rows, the reverse of vterm_set_size. Both sides must learn the new
        // size before the next drawing.
        resizeRenderer(renderer, size.columns, size.rows);
        // The fixed seed gives each size the same sequence of steps.
        std::mt19937 random(7);
        for (int step = 0; step < 300; ++step) {
            // Of 20 equally likely values, 12 write a letter, 6 end a line, one clears and one
            // moves the cursor, possibly to width + 1.
            const int choice = std::uniform_int_distribution<int>(0, 19)(random);
            if (choice < 12)
                putCharacter(model, static_cast<unsigned char>('a' + step % 26));
            else if (choice < 18)
                lineEnd(model);
            else if (choice == 18)
                clearScreen(model);
            else
                model.column = std::uniform_int_distribution<int>(1, model.width + 1)(random);
            if (step % 3 == 0) continue;  // several changes between drawings
            render();
            // One row is held back for the blank bottom row. With 4 terminal rows 3 are shown, and
            // a cursor in row 5 gives top = 3, so model rows 3 to 5 are visible.
            const int shownRows = std::min(model.height, size.rows) - 1;
            const int shownColumns = std::min(model.width, size.columns);
            const int top = std::max(1, model.row - shownRows + 1);
            // A cursor at width + 1 counts as being in the last column: with 7 columns shown,
            // column 13 becomes 12 and left is 6, which shows columns 6 to 12.
            const int left = std::max(1, std::min(model.column, model.width) - shownColumns + 1);
            for (int row = 1; row <= size.rows; ++row)
                for (int column = 1; column <= size.columns; ++column) {
                    const bool inView = row <= shownRows && column <= shownColumns;
                    // Only letters and blanks are written here, so a cell's byte is already its
                    // code point.
                    const char32_t wanted = inView ? cellAt(model, top + row - 1, left + column - 1) : U' ';
                    ASSERT_EQ(emulator.at(row, column), wanted)
                        << "step " << step << " row " << row << " column " << column;
                }
            VTermPos cursor;
            vterm_state_get_cursorpos(vterm_obtain_state(emulator.vt), &cursor);
            ASSERT_EQ(cursor.row + 1, model.row - top + 1) << "step " << step;
            ASSERT_EQ(cursor.col + 1, std::min(model.column, model.width) - left + 1) << "step " << step;
        }
    }
}

TEST(ScreenRenderer, UnchangedModelWritesNothingButTheCursor) {
    ScreenModel model = makeScreen(10, 4);
    ScreenRenderer renderer;
    std::string out;
    putCharacters(model, "abc");
    renderScreen(renderer, model, out);
    out.clear();
    // The first drawing brought the renderer up to date, so a second one without a change must add
    // no bytes.
    renderScreen(renderer, model, out);
    EXPECT_EQ(out, "");
}

}  // namespace
