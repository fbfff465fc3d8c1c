/*
 * Applies one decoded key at a time to a reply held as text, position and insert mode. applyKey
 * first brings the position into range, then changes the state directly or through typeCharacters,
 * which enforces the length limit for typed characters and tabs. Keys that move the position, and
 * those that end or clear the reply, switch back to overtyping, while typing, Backspace and Delete
 * keep the mode.
 */
#include "classic/console/ReplyEditor.h"

#include <algorithm>

namespace vardelm {

namespace {

// Tests ASCII ranges only, so accented letters and other bytes from 128 up separate words just as
// blanks do.
bool isWordCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Types `count` copies of `c` at the position in the current mode. A key is
// refused as a whole: when the reply would grow beyond the limit nothing is
// typed at all (a Tab never types just the blanks that would still fit).
bool typeCharacters(ReplyEditor& editor, unsigned char c, std::size_t count) {
    std::string& text = editor.text;
    const std::size_t end = editor.position + count;
    // Overtyping grows the text only by what reaches past its end: 8 blanks at position 8 of a
    // 10-character reply end at 16 and add 6. A full reply can therefore still be overtyped, but
    // not extended.
    const std::size_t growth = editor.insert ? count : (end > text.size() ? end - text.size() : 0);
    if (text.size() + growth > kMaxReplyLength) return false;
    const char ch = static_cast<char>(c);
    if (editor.insert)
        text.insert(editor.position, count, ch);
    else
        text.replace(editor.position, std::min(count, text.size() - editor.position), count, ch);
    editor.position = end;
    return true;
}

// Skips separators to the left, then the word before them: in "ab, cd" position 4 goes to 0. From
// inside a word it stops at that word's own start, and without any word to the left it ends at 0.
std::size_t previousWordStart(const std::string& text, std::size_t position) {
    auto word = [&text](std::size_t i) { return isWordCharacter(static_cast<unsigned char>(text[i])); };
    while (position > 0 && !word(position - 1)) --position;
    while (position > 0 && word(position - 1)) --position;
    return position;
}

// Leaves the current word first, then the separators behind it: in "ab, cd" position 0 goes to 4.
// In the last word it ends at the text's length.
std::size_t nextWordStart(const std::string& text, std::size_t position) {
    auto word = [&text](std::size_t i) { return isWordCharacter(static_cast<unsigned char>(text[i])); };
    while (position < text.size() && word(position)) ++position;
    while (position < text.size() && !word(position)) ++position;
    return position;
}

}  // namespace

EditResult applyKey(ReplyEditor& editor, const Key& key) {
    std::string& text = editor.text;
    std::size_t& position = editor.position;
    // The cases below rely on position <= text.size(): a larger one would wrap the unsigned
    // subtraction in typeCharacters and make erase throw.
    position = std::min(position, text.size());

    switch (key.code) {
        case KeyCode::Character:
            return typeCharacters(editor, key.character, 1) ? EditResult::Continue : EditResult::Bell;
        case KeyCode::Enter: editor.insert = false; return EditResult::Done;
        case KeyCode::Backspace:
            if (position > 0) {
                --position;
                text.erase(position, 1);
            } else if (!text.empty()) {
                // At the start of the reply Backspace removes the first character, as Delete would
                // there.
                text.erase(0, 1);
            }
            return EditResult::Continue;
        case KeyCode::Delete:
            if (position < text.size()) text.erase(position, 1);
            return EditResult::Continue;
        case KeyCode::Left:
            editor.insert = false;
            if (position > 0) --position;
            return EditResult::Continue;
        case KeyCode::Right:
            if (position == text.size()) {
                // At the end the key types a blank; refused at the limit, it
                // changes nothing, the mode included.
                if (text.size() >= kMaxReplyLength) return EditResult::Bell;
                text.push_back(' ');
            }
            // Reached only once the key is accepted. After a blank was appended, the step below
            // lands on the new end.
            editor.insert = false;
            ++position;
            return EditResult::Continue;
        case KeyCode::WordLeft:
            editor.insert = false;
            position = previousWordStart(text, position);
            return EditResult::Continue;
        case KeyCode::WordRight:
            editor.insert = false;
            position = nextWordStart(text, position);
            return EditResult::Continue;
        case KeyCode::Home:
            editor.insert = false;
            position = 0;
            return EditResult::Continue;
        case KeyCode::End:
            editor.insert = false;
            position = text.size();
            return EditResult::Continue;
        case KeyCode::DeleteToEnd:
            editor.insert = false;
            text.erase(position);
            return EditResult::Continue;
        case KeyCode::Erase:
            editor.insert = false;
            text.clear();
            position = 0;
            return EditResult::Continue;
        case KeyCode::Insert: editor.insert = !editor.insert; return EditResult::Continue;
        case KeyCode::Tab:
            // Tab stops count from the start of the reply, not from the screen's column: position
            // 5 takes 3 blanks, position 8 takes 8. In overtype mode the blanks replace the
            // characters they pass over.
            return typeCharacters(editor, ' ', 8 - position % 8) ? EditResult::Continue : EditResult::Bell;
        case KeyCode::Break: return EditResult::Break;
        case KeyCode::LineFeed: editor.insert = false; return EditResult::Continue;
        case KeyCode::Ignored:
        case KeyCode::KeyLine: return EditResult::Continue;
        case KeyCode::Bell: return EditResult::Bell;
    }
    // Each KeyCode returns inside the switch, so only a value outside the enumeration gets here.
    return EditResult::Continue;
}

}  // namespace vardelm
