// Key sequences accepted from a terminal (ESC is 0x1B, CSI is ESC [, SS3 is
// ESC O; m is the xterm modifier parameter 2 to 16):
//   control bytes        0x00-0x1F and 0x7F: the control keys of the editor
//                        (0x7F and 0x08 Backspace, 0x0D Enter, 0x03 Ctrl-C ...)
//   ESC alone            Esc, once no further byte follows within a short wait
//                        (ESCDELAY milliseconds when set, else 100 ms); the rest
//                        of a sequence once begun is waited for without a limit
//   CSI A B C D, SS3 A B C D            Up, Down (bell), Right, Left
//   CSI H F, SS3 H F, CSI 1~ 4~, CSI 7~ 8~   Home, End
//   CSI 2~ 3~ 5~ 6~                     Ins, Del, PgUp and PgDn (bell)
//   CSI 1;m A-D/H/F, CSI n;m ~          the same with modifiers: Ctrl-Left and
//                        Ctrl-Right move by word, Ctrl-End deletes to the end,
//                        Ctrl-Home and Ctrl-PgDn ring the bell, Alt rings the bell
//   SS3 5 C/D, CSI n^ n@, CSI a-d, SS3 a-d    older and rxvt forms of the same
//   CSI Z                Shift-Tab (bell)
//   SS3 P Q R S, CSI 11~-15~ 17~-21~ 23~ 24~, CSI [ A-E   F1 to F12 (ignored);
//                        with a modifier, or CSI 25~-34~ (VT220 Shift), the bell
//   SS3 M j-y X          the keypad in application mode: Enter and its characters
//   ESC letter/digit     Alt with a letter or digit (bell)
//   UTF-8 characters     typed as their code page 437 byte; others ring the bell
// Any other complete sequence is dropped whole; an unfinished one is dropped
// when a byte comes that cannot continue it.
#include "classic/console/KeyDecoder.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "text/CodePage437.h"
#include "text/Utf8.h"

namespace vardelm {

namespace {

constexpr unsigned char kEsc = 0x1B;

// No key sends a sequence this long. A longer one is kept only up to this
// size, consumed to its final byte and dropped.
constexpr std::size_t kLongestKept = 32;

unsigned char byteAt(const std::string& text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

Key keyOf(KeyCode code) { return Key{code, 0}; }
Key typed(unsigned char c) { return Key{KeyCode::Character, c}; }

// The control bytes as the keyboard's control keys. Shared by the terminal
// and the redirected input; Esc is the Esc key here (a terminal's Esc is
// first told apart from the start of a sequence).
Key controlKey(unsigned char byte) {
    switch (byte) {
        case 0x00:
        case 0x07:
        case 0x0C:
        case 0x1E:
        case 0x1F: return keyOf(KeyCode::Bell);
        case 0x02: return keyOf(KeyCode::WordLeft);
        case 0x03: return keyOf(KeyCode::Break);
        case 0x05: return keyOf(KeyCode::DeleteToEnd);
        case 0x06: return keyOf(KeyCode::WordRight);
        case 0x08: return keyOf(KeyCode::Backspace);
        case 0x09: return keyOf(KeyCode::Tab);
        case 0x0A: return keyOf(KeyCode::LineFeed);
        case 0x0B: return keyOf(KeyCode::Home);
        case 0x0D: return keyOf(KeyCode::Enter);
        case 0x0E: return keyOf(KeyCode::End);
        case 0x12: return keyOf(KeyCode::Insert);
        case 0x14: return keyOf(KeyCode::KeyLine);
        case 0x15:
        case 0x1B: return keyOf(KeyCode::Erase);
        case 0x1C: return keyOf(KeyCode::Right);
        case 0x1D: return keyOf(KeyCode::Left);
        default: return typed(byte);
    }
}

bool isLetterOrDigit(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool isIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool isParameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool isFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

Key characterKey(char32_t codePoint) {
    const std::optional<unsigned char> byte = byteForCodePoint(codePoint);
    return byte ? typed(*byte) : keyOf(KeyCode::Bell);
}

// ---- escape sequences ----

// Decimal parameters separated by ';', as keys send them; an empty one is
// absent (-1). Private markers, sub-parameters and intermediates never occur
// in the keys known here and make the sequence unknown.
struct Parameters {
    std::array<int, 2> values{-1, -1};
    std::size_t count = 0;
    bool valid = true;
};

Parameters parseParameters(std::string_view text) {
    Parameters p;
    if (text.empty()) return p;
    p.count = 1;
    for (const char ch : text) {
        if (ch == ';') {
            if (++p.count > p.values.size()) p.valid = false;
        } else if (ch >= '0' && ch <= '9') {
            int& value = p.values[p.count - 1];
            value = (value < 0 ? 0 : value) * 10 + (ch - '0');
            if (value > 9999) p.valid = false;
        } else {
            p.valid = false;
        }
        if (!p.valid) return p;
    }
    return p;
}

int valueOr(const Parameters& p, std::size_t index, int absent) {
    return p.values[index] < 0 ? absent : p.values[index];
}

enum class NamedKey { Up, Down, Left, Right, Home, End, Insert, Delete, PageUp, PageDown, Function };

// The modifier parameter is 1 plus the sum of Shift 1, Alt 2, Ctrl 4, Meta 8.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

// A key with its modifier. Shift alone leaves the editing keys what they
// are; Ctrl gives the Ctrl keys of the editor (Ctrl-Home, Ctrl-PgDn and the
// Ctrl forms of keys it does not know only ring the bell); Alt or Meta with
// any of them rings the bell, as do function keys with any modifier.
std::optional<Key> modifiedKey(NamedKey key, int modifier) {
    if (modifier < 1 || modifier > 16) return std::nullopt;
    const int held = modifier - 1;
    if (key == NamedKey::Function) return keyOf(held == 0 ? KeyCode::Ignored : KeyCode::Bell);
    if (held & (kAlt | kMeta)) return keyOf(KeyCode::Bell);
    const bool ctrl = (held & kCtrl) != 0;
    switch (key) {
        case NamedKey::Left: return keyOf(ctrl ? KeyCode::WordLeft : KeyCode::Left);
        case NamedKey::Right: return keyOf(ctrl ? KeyCode::WordRight : KeyCode::Right);
        case NamedKey::Home: return keyOf(ctrl ? KeyCode::Bell : KeyCode::Home);
        case NamedKey::End: return keyOf(ctrl ? KeyCode::DeleteToEnd : KeyCode::End);
        case NamedKey::Insert: return keyOf(ctrl ? KeyCode::Bell : KeyCode::Insert);
        case NamedKey::Delete: return keyOf(ctrl ? KeyCode::Bell : KeyCode::Delete);
        default: return keyOf(KeyCode::Bell);  // Up, Down, PgUp, PgDn
    }
}

std::optional<NamedKey> letterKey(unsigned char final) {
    switch (final) {
        case 'A': return NamedKey::Up;
        case 'B': return NamedKey::Down;
        case 'C': return NamedKey::Right;
        case 'D': return NamedKey::Left;
        case 'H': return NamedKey::Home;
        case 'F': return NamedKey::End;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return NamedKey::Function;  // F1 to F4
        default: return std::nullopt;
    }
}

std::optional<NamedKey> numberedKey(int number) {
    switch (number) {
        case 1:
        case 7: return NamedKey::Home;
        case 4:
        case 8: return NamedKey::End;
        case 2: return NamedKey::Insert;
        case 3: return NamedKey::Delete;
        case 5: return NamedKey::PageUp;
        case 6: return NamedKey::PageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:  // F1 to F5
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:  // F6 to F10
        case 23:
        case 24: return NamedKey::Function;  // F11, F12
        default: return std::nullopt;
    }
}

// VT220-style terminals send Shift with F1..F10 as these numbers.
bool isShiftedFunctionNumber(int number) {
    switch (number) {
        case 25:
        case 26:
        case 28:
        case 29:
        case 31:
        case 32:
        case 33:
        case 34: return true;
        default: return false;
    }
}

// A letter-final sequence has no first parameter or 1 there, and the
// modifier second.
std::optional<Key> letterSequenceKey(const Parameters& p, unsigned char final) {
    const std::optional<NamedKey> named = letterKey(final);
    if (!named || valueOr(p, 0, 1) != 1) return std::nullopt;
    return modifiedKey(*named, p.count >= 2 ? valueOr(p, 1, 1) : 1);
}

std::optional<Key> csiKey(std::string_view body, unsigned char final) {
    const Parameters p = parseParameters(body);
    if (!p.valid) return std::nullopt;
    if (final == 'Z') return keyOf(KeyCode::Bell);     // Shift-Tab
    if (final >= 'a' && final <= 'd' && p.count == 0)  // rxvt: Shift with an arrow
        return modifiedKey(*letterKey(static_cast<unsigned char>(final - 0x20)), 1 + kShift);
    if (final == '~' || final == '^' || final == '@') {
        // rxvt gives Ctrl and Ctrl-Shift by the final byte in place of a
        // modifier parameter. (Its Shift form ends in '$', an intermediate
        // byte, and is left to the pause like any unfinished sequence.)
        const int number = valueOr(p, 0, -1);
        if (number < 0 || (final != '~' && p.count > 1)) return std::nullopt;
        const int modifier = final == '~' ? valueOr(p, 1, 1) : final == '^' ? 1 + kCtrl : 1 + kCtrl + kShift;
        if (isShiftedFunctionNumber(number)) return keyOf(KeyCode::Bell);
        const std::optional<NamedKey> named = numberedKey(number);
        if (!named) return std::nullopt;
        return modifiedKey(*named, modifier);
    }
    return letterSequenceKey(p, final);
}

std::optional<Key> ss3Key(std::string_view body, unsigned char final) {
    const Parameters p = parseParameters(body);
    if (!p.valid) return std::nullopt;
    if (p.count == 0) {
        // The numeric keypad in application mode, and rxvt's Ctrl arrows.
        static constexpr std::string_view kKeypad = "*+,-./0123456789";
        if (final == 'M') return keyOf(KeyCode::Enter);
        if (final == 'X') return typed('=');
        if (final >= 'j' && final <= 'y') return typed(static_cast<unsigned char>(kKeypad[final - 'j']));
        if (final >= 'a' && final <= 'd')
            return modifiedKey(*letterKey(static_cast<unsigned char>(final - 0x20)), 1 + kCtrl);
    }
    if (p.count == 1) {
        // Older terminals put the modifier alone after SS3 ("ESC O 5 D").
        const std::optional<NamedKey> named = letterKey(final);
        if (!named) return std::nullopt;
        return modifiedKey(*named, valueOr(p, 0, 1));
    }
    return letterSequenceKey(p, final);
}

// The Linux console sends F1 to F5 as ESC [ [ A to E.
std::optional<Key> linuxFunctionKey(unsigned char final) {
    if (final >= 'A' && final <= 'E') return keyOf(KeyCode::Ignored);
    return std::nullopt;
}

// ---- the decoder's stages, read off the pending bytes ----

enum class Stage { Idle, Escape, Csi, Ss3, EscapeIntermediate, Utf8, AltUtf8 };

Stage stageOf(const std::string& pending) {
    if (pending.empty()) return Stage::Idle;
    if (byteAt(pending, 0) != kEsc) return Stage::Utf8;
    if (pending.size() == 1) return Stage::Escape;
    const unsigned char second = byteAt(pending, 1);
    if (second == '[') return Stage::Csi;
    if (second == 'O') return Stage::Ss3;
    if (second >= 0x80) return Stage::AltUtf8;
    return Stage::EscapeIntermediate;
}

void keep(KeyDecoder& decoder, unsigned char byte) {
    if (decoder.pending.size() < kLongestKept) decoder.pending.push_back(static_cast<char>(byte));
}

void push(std::vector<Key>& keys, const std::optional<Key>& key) {
    if (key) keys.push_back(*key);
}

void startFresh(KeyDecoder& decoder, unsigned char byte, std::vector<Key>& keys) {
    if (byte == kEsc || (byte >= 0x80 && utf8Length(byte) > 0))
        decoder.pending.assign(1, static_cast<char>(byte));
    else if (byte < 0x20)
        keys.push_back(controlKey(byte));
    else if (byte == 0x7F)
        keys.push_back(keyOf(KeyCode::Backspace));  // what the Backspace key of these terminals sends
    else if (byte < 0x80)
        keys.push_back(typed(byte));
    else
        keys.push_back(keyOf(KeyCode::Bell));  // a stray or invalid UTF-8 byte
}

// A byte that cannot continue the pending bytes ends them as a pause would,
// and is then read afresh.
void interrupt(KeyDecoder& decoder, unsigned char byte, std::vector<Key>& keys) {
    flushPending(decoder, keys);
    startFresh(decoder, byte, keys);
}

void feedAfterEscape(KeyDecoder& decoder, unsigned char byte, std::vector<Key>& keys) {
    if (byte == kEsc) {
        keys.push_back(keyOf(KeyCode::Erase));  // the first Esc stood alone
        return;
    }
    if (byte == '[' || byte == 'O' || isIntermediate(byte) || (byte >= 0x80 && utf8Length(byte) > 0)) {
        keep(decoder, byte);
        return;
    }
    decoder.pending.clear();
    // Alt with a letter or digit rings the bell; Alt with any other key
    // (punctuation, a control key, Backspace) is dropped.
    if (isLetterOrDigit(byte)) keys.push_back(keyOf(KeyCode::Bell));
}

void feedControlSequence(KeyDecoder& decoder, unsigned char byte, std::vector<Key>& keys, bool csi) {
    std::string& pending = decoder.pending;
    if (csi && pending == "\x1b[[") {
        if (!isFinal(byte)) return interrupt(decoder, byte, keys);
        pending.clear();
        return push(keys, linuxFunctionKey(byte));
    }
    if (csi && byte == '[' && pending.size() == 2) return keep(decoder, byte);
    if (isParameter(byte) || isIntermediate(byte)) return keep(decoder, byte);
    if (!isFinal(byte)) return interrupt(decoder, byte, keys);
    const bool overlong = pending.size() >= kLongestKept;
    const std::string body = pending.substr(2);
    pending.clear();
    if (overlong) return;
    push(keys, csi ? csiKey(body, byte) : ss3Key(body, byte));
}

void feedUtf8(KeyDecoder& decoder, unsigned char byte, std::vector<Key>& keys, bool afterEscape) {
    std::string& pending = decoder.pending;
    const std::size_t start = afterEscape ? 1 : 0;
    const std::string_view partial = std::string_view(pending).substr(start);
    if (!continuesUtf8(partial, byte)) return interrupt(decoder, byte, keys);
    pending.push_back(static_cast<char>(byte));
    const std::string_view sequence = std::string_view(pending).substr(start);
    if (sequence.size() < utf8Length(static_cast<unsigned char>(sequence[0]))) return;
    const char32_t codePoint = decodeUtf8(sequence);
    pending.clear();
    if (!afterEscape) keys.push_back(characterKey(codePoint));  // Alt with it is dropped
}

}  // namespace

void feedTerminalByte(KeyDecoder& decoder, unsigned char byte, std::vector<Key>& keys) {
    switch (stageOf(decoder.pending)) {
        case Stage::Idle: return startFresh(decoder, byte, keys);
        case Stage::Escape: return feedAfterEscape(decoder, byte, keys);
        case Stage::Csi: return feedControlSequence(decoder, byte, keys, true);
        case Stage::Ss3: return feedControlSequence(decoder, byte, keys, false);
        case Stage::EscapeIntermediate:
            if (isIntermediate(byte)) return keep(decoder, byte);
            if (byte >= 0x30 && byte <= 0x7E) {
                decoder.pending.clear();  // complete, and no key
                return;
            }
            return interrupt(decoder, byte, keys);
        case Stage::Utf8: return feedUtf8(decoder, byte, keys, false);
        case Stage::AltUtf8: return feedUtf8(decoder, byte, keys, true);
    }
}

bool hasPending(const KeyDecoder& decoder) { return !decoder.pending.empty(); }

bool mayStandAlone(const KeyDecoder& decoder) { return decoder.pending == "\x1b" || decoder.pending == "\x1bO"; }

void flushPending(KeyDecoder& decoder, std::vector<Key>& keys) {
    switch (stageOf(decoder.pending)) {
        case Stage::Escape: keys.push_back(keyOf(KeyCode::Erase)); break;
        case Stage::Ss3:
            // ESC O alone is Alt with the letter O.
            if (decoder.pending.size() == 2) keys.push_back(keyOf(KeyCode::Bell));
            break;
        case Stage::Utf8: keys.push_back(keyOf(KeyCode::Bell)); break;  // a truncated character
        default: break;                                                 // an unfinished sequence types nothing
    }
    decoder.pending.clear();
}

void feedRedirectedByte(RedirectedDecoder& decoder, unsigned char byte, std::vector<Key>& keys) {
    const bool afterCarriageReturn = decoder.afterCarriageReturn;
    decoder.afterCarriageReturn = byte == 0x0D;
    if (byte == 0x0A) {
        if (!afterCarriageReturn) keys.push_back(keyOf(KeyCode::Enter));
        return;
    }
    if (byte == 0x00)
        keys.push_back(typed(254));
    else if (byte < 0x20)
        keys.push_back(controlKey(byte));  // 0x1B included: the Esc key
    else
        keys.push_back(typed(byte));  // 0x7F and bytes from 0x80 on type themselves
}

}  // namespace vardelm
