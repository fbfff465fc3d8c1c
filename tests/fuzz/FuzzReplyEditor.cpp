// The reply editor fed by the key decoder on arbitrary key streams, from a
// terminal (escape sequences, UTF-8, pauses that end a lone Esc) or from a
// redirected input. After every key the reply holds at most 255 characters
// and the position stands inside it; a refused key changes nothing; the keys
// do what they say where that can be told from outside; a byte gives at most
// two keys, and an unfinished sequence holds only a few bytes. The reply's
// echo on a small screen keeps the cursor inside the text area, on the
// character at the position (or right behind the reply at its end), and every
// shown cell of the reply holds its character.

#include <vector>

#include "FuzzSupport.h"
#include "classic/console/KeyDecoder.h"
#include "classic/console/ReplyEcho.h"
#include "classic/console/ReplyEditor.h"

using namespace vardelm;

namespace {

std::string describe(const ReplyEditor& editor) {
    return printable(editor.text) + " at " + std::to_string(editor.position) + (editor.insert ? " insert" : "");
}

EditResult applyChecked(ReplyEditor& editor, const Key& key) {
    const ReplyEditor before = editor;
    const EditResult result = applyKey(editor, key);
    const auto context = [&] {
        return describe(before) + " key " + std::to_string(static_cast<int>(key.code)) + "/" +
               std::to_string(key.character) + " -> " + describe(editor);
    };
    checkThat(editor.text.size() <= kMaxReplyLength, "the reply grew beyond 255 characters", context);
    checkThat(editor.position <= editor.text.size(), "the position left the reply", context);
    switch (result) {
        case EditResult::Bell:
            checkThat(
                editor.text == before.text && editor.position == before.position && editor.insert == before.insert,
                "a refused key changed the reply", context);
            return result;
        case EditResult::Done:
        case EditResult::Break:
            editor = ReplyEditor{};  // the next question starts afresh
            return result;
        case EditResult::Continue: break;
    }
    switch (key.code) {
        case KeyCode::Character:
            checkThat(editor.position == before.position + 1 &&
                          editor.text[before.position] == static_cast<char>(key.character),
                      "a typed character is not where it was typed", context);
            checkThat(editor.text.size() ==
                          (before.insert ? before.text.size() + 1 : std::max(before.text.size(), before.position + 1)),
                      "typing changed the length wrongly", context);
            break;
        case KeyCode::Home: checkThat(editor.position == 0, "Home did not go to the start", context); break;
        case KeyCode::End:
            checkThat(editor.position == editor.text.size(), "End did not go to the end", context);
            break;
        case KeyCode::Erase: checkThat(editor.text.empty() && editor.position == 0, "Esc left text", context); break;
        case KeyCode::DeleteToEnd:
            checkThat(editor.text.size() == editor.position && editor.text == before.text.substr(0, before.position),
                      "Ctrl-End did not cut at the position", context);
            break;
        case KeyCode::Tab:
            checkThat(editor.position % 8 == 0 && editor.position > before.position, "Tab did not reach a tab stop",
                      context);
            break;
        case KeyCode::Delete:
            checkThat(editor.position == before.position &&
                          editor.text.size() + (before.position < before.text.size() ? 1 : 0) == before.text.size(),
                      "Del removed the wrong amount", context);
            break;
        default: break;
    }
    return result;
}

// The echo drawn after a key, checked cell by cell against the reply.
void drawChecked(ScreenModel& screen, ReplyEcho& echo, const ReplyEditor& editor) {
    drawReplyEcho(screen, echo, editor.text, editor.position);
    const auto context = [&] {
        return describe(editor) + " on " + std::to_string(screen.width) + "x" + std::to_string(screen.height) +
               ", cursor at " + std::to_string(screen.row) + "," + std::to_string(screen.column);
    };
    checkThat(screen.row >= 1 && screen.row <= screen.height - 1, "the cursor left the text area", context);
    checkThat(screen.column >= 1 && screen.column <= screen.width + 1, "the cursor left the row", context);
    const auto width = static_cast<std::size_t>(screen.width);
    for (std::size_t i = 0; i < editor.text.size(); ++i) {
        const std::size_t offset = static_cast<std::size_t>(echo.startColumn - 1) + i;
        const int row = echo.startRow + static_cast<int>(offset / width);
        const int column = static_cast<int>(offset % width) + 1;
        if (row < 1 || row > screen.height - 1) continue;
        checkThat(cellAt(screen, row, column) == static_cast<unsigned char>(editor.text[i]),
                  "a shown character of the reply is wrong", context);
        if (i == editor.position)
            checkThat(row == screen.row && column == screen.column, "the cursor is not on the position", context);
    }
    if (editor.position == editor.text.size() && !editor.text.empty()) {
        const std::size_t offset = static_cast<std::size_t>(echo.startColumn - 1) + editor.text.size() - 1;
        checkThat(screen.row == echo.startRow + static_cast<int>(offset / width) &&
                      screen.column == static_cast<int>(offset % width) + 2,
                  "the cursor is not behind the reply", context);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes input{data, size};
    const std::uint8_t control = input.byte();
    const bool redirected = control & 1;
    const unsigned pauseEvery = control >> 1;  // a pause after every n-th byte; 0: never
    // A screen of 1 to 16 columns and 2 to 9 rows, the prompt 0 to 31 characters long.
    const std::uint8_t shape = input.byte();
    ScreenModel screen = makeScreen(1 + (shape & 15), 2 + (shape >> 4) % 8);
    putCharacters(screen, std::string(static_cast<std::size_t>(input.byte() & 31), 'p'));
    ReplyEcho echo = startReplyEcho(screen);

    KeyDecoder decoder;
    RedirectedDecoder redirectedDecoder;
    ReplyEditor editor;
    std::vector<Key> keys;
    unsigned count = 0;
    while (!input.empty()) {
        const std::uint8_t byte = input.byte();
        keys.clear();
        if (redirected) {
            feedRedirectedByte(redirectedDecoder, byte, keys);
        } else {
            feedTerminalByte(decoder, byte, keys);
            check(decoder.pending.size() <= 40, "an unfinished sequence holds too many bytes");
            if (pauseEvery != 0 && ++count % pauseEvery == 0 && hasPending(decoder)) flushPending(decoder, keys);
        }
        check(keys.size() <= 3, "one byte gave too many keys");
        for (const Key& key : keys) {
            const EditResult result = applyChecked(editor, key);
            if (result == EditResult::Done || result == EditResult::Break) {
                lineEnd(screen);  // the next reply starts on the next row
                echo = startReplyEcho(screen);
            }
            drawChecked(screen, echo, editor);
        }
    }
    keys.clear();
    if (!redirected) flushPending(decoder, keys);
    check(!hasPending(decoder), "a pause left bytes pending");
    for (const Key& key : keys) applyChecked(editor, key);
    return 0;
}
