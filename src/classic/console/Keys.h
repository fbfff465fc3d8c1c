// What the reply editor receives: one key, already decoded from the bytes a
// terminal or a redirected input delivers.
#pragma once

namespace vardelm {

enum class KeyCode {
    Character,  // types `character` into the reply
    Enter,
    Backspace,
    Delete,
    Left,
    Right,
    WordLeft,
    WordRight,
    Home,
    End,
    DeleteToEnd,  // Ctrl-End
    Erase,        // Esc
    Insert,
    Tab,
    Break,     // Ctrl-C, Ctrl-Break
    LineFeed,  // Ctrl-J: ignored, but switches insert mode off
    Ignored,   // F1 to F12 alone
    KeyLine,   // Ctrl-T: leaves the reply unchanged
    Bell,      // keys that only ring the bell
};

struct Key {
    KeyCode code = KeyCode::Ignored;
    unsigned char character = 0;

    friend bool operator==(const Key&, const Key&) = default;
};

}  // namespace vardelm
