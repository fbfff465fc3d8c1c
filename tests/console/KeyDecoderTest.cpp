/*
 * Feeds byte strings to a terminal decoder and a redirected-input decoder, one byte at a time, and
 * compares the keys that come out with expected lists. Most terminal tests are tables that go
 * through checkTerminal to decodeTerminal, which notes whether bytes are still waited for and then
 * plays the pause that settles them. The redirected path has no pause step, so its keys have to
 * come straight from the bytes. The helpers start each string with a new decoder; the random test
 * instead keeps one decoder through its whole run, to show that it recovers.
 */
#include "classic/console/KeyDecoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace vardelm;

// The character is written as a number because many of the values are control or code page bytes
// that would be unreadable in a failure report: ch(0x82) prints as Character(130).
void PrintTo(const Key& key, std::ostream* out) {
    if (key.code == KeyCode::Character)
        *out << "Character(" << static_cast<int>(key.character) << ")";
    else
        *out << "Key(" << static_cast<int>(key.code) << ")";
}

namespace {

using K = KeyCode;

Key k(KeyCode code) { return Key{code, 0}; }
Key ch(unsigned char c) { return Key{KeyCode::Character, c}; }

// The cast matters where char is signed: byte 0x82 would otherwise be a negative value and not the
// 130 that the decoder is fed.
std::vector<Key> typedText(const std::string& text) {
    std::vector<Key> keys;
    for (const char c : text) keys.push_back(ch(static_cast<unsigned char>(c)));
    return keys;
}

// Keeping the two fields apart lets a row tell a key given at once from one that needed the pause.
// A lone ESC gives Erase with pendingAtEnd true, while ESC [ D gives Left with it false.
struct Decoded {
    std::vector<Key> keys;      // everything, the keys the final pause gives included
    bool pendingAtEnd = false;  // bytes still waited for before the pause
};

Decoded decodeTerminal(const std::string& bytes) {
    KeyDecoder decoder;
    Decoded result;
    for (const char b : bytes) feedTerminalByte(decoder, static_cast<unsigned char>(b), result.keys);
    // Has to be read before flushPending, which empties the decoder; after it the answer would be
    // false for every input.
    result.pendingAtEnd = hasPending(decoder);
    flushPending(decoder, result.keys);
    EXPECT_FALSE(hasPending(decoder));
    return result;
}

// No flush follows the last byte, so a key that the decoder held back would be absent from the
// result and fail the comparison.
std::vector<Key> decodeRedirected(const std::string& bytes) {
    RedirectedDecoder decoder;
    std::vector<Key> keys;
    for (const char b : bytes) feedRedirectedByte(decoder, static_cast<unsigned char>(b), keys);
    return keys;
}

// A row that leaves out pendingAtEnd still checks it: the default false demands that the last byte
// completed the input without help from the pause.
struct Case {
    std::string bytes;
    std::vector<Key> keys;
    bool pendingAtEnd = false;
};

// Makes the bytes readable in a failure trace: ESC [ 1 ; 5 D comes out as "ESC [ 1 ; 5 D " and
// byte 0xC3 as "<195> ".
std::string shown(const std::string& bytes) {
    std::string out;
    for (const char b : bytes) {
        // Without the cast a signed char of 0xC3 would be negative, and to_string would print a
        // negative number.
        const auto c = static_cast<unsigned char>(b);
        if (c == 0x1B)
            out += "ESC ";
        else if (c < 0x20 || c >= 0x7F)
            out += "<" + std::to_string(c) + "> ";
        else
            out += std::string(1, b) + " ";
    }
    return out;
}

void checkTerminal(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.bytes));
        const Decoded decoded = decodeTerminal(c.bytes);
        EXPECT_EQ(decoded.keys, c.keys);
        EXPECT_EQ(decoded.pendingAtEnd, c.pendingAtEnd);
    }
}

// Carriage return and line feed are different keys here, Enter and LineFeed, although redirected
// input turns both into Enter. The zero byte is built with std::string(1, '\0') because a string
// made from a literal stops at the first zero and would be empty.
TEST(KeyDecoder, ControlBytes) {
    const std::vector<Case> cases = {
        {"\x0d", {k(K::Enter)}},
        {"\x08", {k(K::Backspace)}},
        {"\x7f", {k(K::Backspace)}},
        {"\x1d", {k(K::Left)}},
        {"\x1c", {k(K::Right)}},
        {"\x02", {k(K::WordLeft)}},
        {"\x06", {k(K::WordRight)}},
        {"\x0b", {k(K::Home)}},
        {"\x0e", {k(K::End)}},
        {"\x05", {k(K::DeleteToEnd)}},
        {"\x15", {k(K::Erase)}},
        {"\x12", {k(K::Insert)}},
        {"\x09", {k(K::Tab)}},
        {"\x03", {k(K::Break)}},
        {"\x0a", {k(K::LineFeed)}},
        {"\x14", {k(K::KeyLine)}},
        {std::string(1, '\0'), {k(K::Bell)}},
        {"\x07", {k(K::Bell)}},
        {"\x0c", {k(K::Bell)}},
        {"\x1e", {k(K::Bell)}},
        {"\x1f", {k(K::Bell)}},
        // The remaining control bytes type themselves.
        {"\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", typedText("\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a")},
        {"aZ ~0", typedText("aZ ~0")},
    };
    checkTerminal(cases);
}

// In ESC ESC [ D only the second ESC belongs to the arrow, so the first still counts as Erase. ESC
// O differs from ESC [ at the pause: it is already a complete Alt letter and rings, while ESC [ is
// only the start of a sequence and gives nothing.
TEST(KeyDecoder, LoneEscIsToldApartByThePause) {
    const std::vector<Case> cases = {
        {"\x1b", {k(K::Erase)}, true},
        {"\x1b\x1b", {k(K::Erase), k(K::Erase)}, true},
        {"\x1b\x1b[D", {k(K::Erase), k(K::Left)}},
        {"\x1b[", {}, true},  // unfinished sequences type nothing
        {"\x1b[1;5", {}, true},
        {"\x1bO", {k(K::Bell)}, true},  // Alt-O
    };
    checkTerminal(cases);
}

// Terminals send the same key in several forms, so each arrow appears with both [ and O, and Home
// and End also as numbers before a tilde. The modifier 1 in ESC [ 1;1D means no modifier, so the
// result is a plain Left.
TEST(KeyDecoder, CursorAndEditingKeys) {
    const std::vector<Case> cases = {
        {"\x1b[A", {k(K::Bell)}},    {"\x1b[B", {k(K::Bell)}},    {"\x1b[C", {k(K::Right)}}, {"\x1b[D", {k(K::Left)}},
        {"\x1bOA", {k(K::Bell)}},    {"\x1bOB", {k(K::Bell)}},    {"\x1bOC", {k(K::Right)}}, {"\x1bOD", {k(K::Left)}},
        {"\x1b[H", {k(K::Home)}},    {"\x1b[F", {k(K::End)}},     {"\x1bOH", {k(K::Home)}},  {"\x1bOF", {k(K::End)}},
        {"\x1b[1~", {k(K::Home)}},   {"\x1b[4~", {k(K::End)}},    {"\x1b[7~", {k(K::Home)}}, {"\x1b[8~", {k(K::End)}},
        {"\x1b[2~", {k(K::Insert)}}, {"\x1b[3~", {k(K::Delete)}}, {"\x1b[5~", {k(K::Bell)}}, {"\x1b[6~", {k(K::Bell)}},
        {"\x1b[Z", {k(K::Bell)}},    {"\x1b[1;1D", {k(K::Left)}},
    };
    checkTerminal(cases);
}

// The modifier parameter is one more than the sum of Shift 1, Alt 2 and Ctrl 4. So 5 is Ctrl, 6 is
// Ctrl-Shift (1 + 1 + 4), 2 is Shift and 3 is Alt. In the rxvt rows the final byte carries the
// modifier instead, and the introducer counts: O d is a word move but [ d a plain Left.
TEST(KeyDecoder, ModifiedKeys) {
    const std::vector<Case> cases = {
        // Ctrl
        {"\x1b[1;5D", {k(K::WordLeft)}},
        {"\x1b[1;5C", {k(K::WordRight)}},
        {"\x1b[1;5A", {k(K::Bell)}},
        {"\x1b[1;5B", {k(K::Bell)}},
        {"\x1b[1;5H", {k(K::Bell)}},
        {"\x1b[1;5F", {k(K::DeleteToEnd)}},
        {"\x1b[1;5~", {k(K::Bell)}},
        {"\x1b[4;5~", {k(K::DeleteToEnd)}},
        {"\x1b[7;5~", {k(K::Bell)}},
        {"\x1b[8;5~", {k(K::DeleteToEnd)}},
        {"\x1b[6;5~", {k(K::Bell)}},
        {"\x1b[3;5~", {k(K::Bell)}},
        {"\x1b[1;6C", {k(K::WordRight)}},  // Ctrl-Shift
        {"\x1bO5D", {k(K::WordLeft)}},     // older form with the modifier alone
        // Shift alone changes nothing, Alt rings the bell.
        {"\x1b[1;2D", {k(K::Left)}},
        {"\x1b[2;2~", {k(K::Insert)}},
        {"\x1b[1;3D", {k(K::Bell)}},
        {"\x1b[1;3H", {k(K::Bell)}},
        {"\x1b[3;9~", {k(K::Bell)}},
        // rxvt's forms
        {"\x1b[7^", {k(K::Bell)}},
        {"\x1b[8^", {k(K::DeleteToEnd)}},
        {"\x1b[8@", {k(K::DeleteToEnd)}},
        {"\x1bOd", {k(K::WordLeft)}},
        {"\x1bOc", {k(K::WordRight)}},
        {"\x1b[d", {k(K::Left)}},
        {"\x1b[a", {k(K::Bell)}},
    };
    checkTerminal(cases);
}

// Ignored is a real key in the output and differs from an empty list: ESC [ 15~ gives one Ignored
// key, ESC [ 16~ gives none. Number 25 rings although it carries no modifier.
TEST(KeyDecoder, FunctionKeysAloneAreIgnoredAndWithModifiersRing) {
    const std::vector<Case> cases = {
        {"\x1bOP", {k(K::Ignored)}},
        {"\x1bOQ", {k(K::Ignored)}},
        {"\x1bOR", {k(K::Ignored)}},
        {"\x1bOS", {k(K::Ignored)}},
        {"\x1b[11~", {k(K::Ignored)}},
        {"\x1b[12~", {k(K::Ignored)}},
        {"\x1b[13~", {k(K::Ignored)}},
        {"\x1b[14~", {k(K::Ignored)}},
        {"\x1b[15~", {k(K::Ignored)}},
        {"\x1b[17~", {k(K::Ignored)}},
        {"\x1b[18~", {k(K::Ignored)}},
        {"\x1b[19~", {k(K::Ignored)}},
        {"\x1b[20~", {k(K::Ignored)}},
        {"\x1b[21~", {k(K::Ignored)}},
        {"\x1b[23~", {k(K::Ignored)}},
        {"\x1b[24~", {k(K::Ignored)}},
        {"\x1b[[A", {k(K::Ignored)}},
        {"\x1b[[E", {k(K::Ignored)}},
        {"\x1b[15;2~", {k(K::Bell)}},
        {"\x1b[24;8~", {k(K::Bell)}},
        {"\x1b[11;5~", {k(K::Bell)}},
        {"\x1b[1;2P", {k(K::Bell)}},
        {"\x1b[1;5S", {k(K::Bell)}},
        {"\x1b[1;3Q", {k(K::Bell)}},
        {"\x1bO2P", {k(K::Bell)}},
        {"\x1b[25~", {k(K::Bell)}},
        // 16 and 22 are gaps in the numbering: no key.
        {"\x1b[16~", {}},
        {"\x1b[22~", {}},
    };
    checkTerminal(cases);
}

// Literals are split after \x1b where a hex digit follows, since a hex escape takes in all the hex
// digits behind it. ESC with a point is still pending because 0x2E lies in the range of
// intermediate bytes, 0x20 to 0x2F, which need a final byte; the semicolon is outside that range
// and ends the sequence at once.
TEST(KeyDecoder, AltWithALetterOrDigitRings) {
    const std::vector<Case> cases = {
        {"\x1b"
         "a",
         {k(K::Bell)}},
        {"\x1bZ", {k(K::Bell)}},
        {"\x1b"
         "5",
         {k(K::Bell)}},
        {"\x1b"
         "0x",
         {k(K::Bell), ch('x')}},
        // Alt with other keys is dropped, never typed and never an Esc.
        {"\x1b;x", {ch('x')}},
        {"\x1b.", {}, true},
        {"\x1b\x7fx", {ch('x')}},
        {"\x1b\x0dx", {ch('x')}},
        {"\x1b\xc3\xa9x", {ch('x')}},
    };
    checkTerminal(cases);
}

// The x behind each sequence shows where dropping stops: one byte too late and x would be lost,
// one too early and part of the sequence would be typed. In ESC [ 2 space q the space does not end
// the sequence, the q does.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    // The sequence has 103 bytes, far more than the 32 that the random test allows to be pending,
    // and yet it must be dropped up to and including the D.
    const std::string longSequence = "\x1b[" + std::string(100, '1') + "D";
    const std::vector<Case> cases = {
        {"\x1b[?25hx", {ch('x')}},    // private marker
        {"\x1b[200~x", {ch('x')}},    // unknown number
        {"\x1b[1;2;3Dx", {ch('x')}},  // too many parameters
        {"\x1b[1:5Dx", {ch('x')}},    // sub-parameters
        {"\x1b[2 qx", {ch('x')}},     // an intermediate byte
        {"\x1b[3Cx", {ch('x')}},      // a count before an arrow
        {"\x1b[Ex", {ch('x')}},       // keypad centre
        {"\x1b(Bx", {ch('x')}},       // ESC with an intermediate
        {"\x1bO5Xx", {ch('x')}},     {longSequence + "x", {ch('x')}}, {"\x1b[99999~x", {ch('x')}},
    };
    checkTerminal(cases);
}

// The byte that breaks a sequence is not lost with it but read afresh. In ESC [ 1 C3 A9 the C3
// ends the unfinished sequence and then starts a character of its own, which types 0x82. No row
// needs the pause.
TEST(KeyDecoder, AByteThatCannotContinueASequenceEndsIt) {
    const std::vector<Case> cases = {
        {"\x1b[1;\x1b[D", {k(K::Left)}}, {"\x1b[1\x0d", {k(K::Enter)}},
        {"\x1b[[\x0d", {k(K::Enter)}},   {"\x1bO\x0d", {k(K::Bell), k(K::Enter)}},  // Alt-O, then Enter
        {"\x1b[1\xc3\xa9", {ch(0x82)}},  {"\x1b(\x0d", {k(K::Enter)}},
    };
    checkTerminal(cases);
}

// Apart from X, the final letter is the plain byte plus 0x40: M is 0x4D and stands for 0x0D, which
// is Enter, p is 0x70 for '0' and j is 0x6A for '*'. X does not follow this rule and needs its own
// case.
TEST(KeyDecoder, KeypadInApplicationMode) {
    const std::vector<Case> cases = {
        {"\x1bOM", {k(K::Enter)}}, {"\x1bOp", {ch('0')}}, {"\x1bOy", {ch('9')}},
        {"\x1bOj", {ch('*')}},     {"\x1bOn", {ch('.')}}, {"\x1bOX", {ch('=')}},
    };
    checkTerminal(cases);
}

// C3 A9 holds the bits of U+00E9, and the code page has that character at 0x82. The result is a
// Character key even where the byte equals a control code: 0x7f typed this way is not Backspace.
TEST(KeyDecoder, Utf8CharactersTypeTheirCodePage437Byte) {
    const std::vector<Case> cases = {
        {"\xc3\xa9", {ch(0x82)}},      // é
        {"\xe2\x98\xba", {ch(0x01)}},  // ☺ types the byte, it is no control key
        {"\xe2\x8c\x82", {ch(0x7f)}},  // ⌂
        {"\xc2\xa0", {ch(0xff)}},      // no-break space
        {"\xe2\x96\xa0", {ch(0xfe)}},  // ■
        {"\xce\xb2", {ch(0xe1)}},      // Greek beta shares the sharp s
        {"a\xc3\x9c"
         "b",
         {ch('a'), ch(0x9a), ch('b')}},
        // Outside the character set: the bell.
        {"\xe2\x82\xac", {k(K::Bell)}},      // €
        {"\xf0\x9f\x98\x80", {k(K::Bell)}},  // a four-byte character
        {"\xc2\x9b", {k(K::Bell)}},          // a C1 control
    };
    checkTerminal(cases);
}

// The number of bells shows how bytes are grouped. After E0 the byte 80 is not allowed, so E0
// rings alone and the two 80 bytes ring as strays, three in all. E2 98 is a valid beginning, so
// when ESC cuts it off it rings just once, and the ESC still starts its own sequence.
TEST(KeyDecoder, MalformedUtf8RingsAndNeverSwallowsTheNextKey) {
    const std::vector<Case> cases = {
        {"\x80"
         "a",
         {k(K::Bell), ch('a')}},                                                 // stray continuation byte
        {"\xc0\xaf", {k(K::Bell), k(K::Bell)}},                                  // over-long lead
        {"\xe0\x80\x80", {k(K::Bell), k(K::Bell), k(K::Bell)}},                  // over-long three-byte form
        {"\xed\xa0\x80", {k(K::Bell), k(K::Bell), k(K::Bell)}},                  // a surrogate
        {"\xf4\x90\x80\x80", {k(K::Bell), k(K::Bell), k(K::Bell), k(K::Bell)}},  // beyond U+10FFFF
        {"\xf5", {k(K::Bell)}},
        {"\xff", {k(K::Bell)}},
        {"\xc3"
         "a",
         {k(K::Bell), ch('a')}},
        {"\xc3\x0d", {k(K::Bell), k(K::Enter)}},
        {"\xe2\x98\x1b[D", {k(K::Bell), k(K::Left)}},
        {"\xc3", {k(K::Bell)}, true},  // truncated at the pause
    };
    checkTerminal(cases);
}

// Only bytes that are a key by themselves wait the short time; the rest of a
// begun sequence or character is waited for, however late it comes.
TEST(KeyDecoder, OnlyALoneEscOrEscOMayStandAlone) {
    const struct {
        std::string bytes;
        bool alone;
    } cases[] = {
        {"\x1b", true},      {"\x1bO", true},     {"\x1b\x1b", true}, {"\x1b[", false},
        {"\x1b[1;5", false}, {"\x1bO5", false},   {"\x1b ", false},   {"\xc3", false},
        {"\xe2\x98", false}, {"\x1b\xc3", false}, {"a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.bytes));
        KeyDecoder decoder;
        std::vector<Key> keys;
        for (const char b : c.bytes) feedTerminalByte(decoder, static_cast<unsigned char>(b), keys);
        // Asked on the live decoder before any flush, which is why the loop feeds the bytes itself
        // and does not call decodeTerminal. The plain "a" is false because nothing is pending
        // after it.
        EXPECT_EQ(mayStandAlone(decoder), c.alone);
    }
}

// The fixed seed gives the same engine output on each run, so a failure can be repeated.
TEST(KeyDecoder, RandomBytesKeepLittlePendingAndThePauseRecovers) {
    std::mt19937 random(1981);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::string favoured = "\x1b[O;0123456789~";
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (int i = 0; i < 100000; ++i) {
        // Mostly the bytes sequences are made of, so that long ones occur.
        const int b = byte(random);
        // About 78 percent of the draws, 200 of 256, become one of the 15 favoured bytes: b = 20
        // gives index 5, the digit 1. Draws from 200 up are used as they are and bring in UTF-8
        // lead bytes and invalid ones.
        const auto next = static_cast<unsigned char>(b < 200 ? favoured[b % favoured.size()] : b);
        feedTerminalByte(decoder, next, keys);
        // Checked after each byte, so that endless digits cannot make the buffer grow without a
        // limit.
        ASSERT_LE(decoder.pending.size(), 32u);
        // Every 1000 bytes the pause is played and the keys of the random run are thrown away.
        // Then "ok" must give exactly two characters; an ESC left behind would turn the o into
        // Alt-o.
        if (i % 1000 == 999) {
            flushPending(decoder, keys);
            keys.clear();
            for (const char c : std::string("ok")) feedTerminalByte(decoder, static_cast<unsigned char>(c), keys);
            ASSERT_EQ(keys, typedText("ok"));
        }
    }
}

// A line feed directly after a carriage return belongs to the same line end and adds no key. That
// holds for one line feed only, so CR LF LF is two Enters, and a character in between breaks the
// pair, so CR a LF is two Enters as well.
TEST(KeyDecoder, RedirectedLineEnds) {
    struct LineCase {
        std::string bytes;
        std::vector<Key> keys;
    };
    const LineCase cases[] = {
        {"ab\r", {ch('a'), ch('b'), k(K::Enter)}},
        {"\r\n", {k(K::Enter)}},
        {"\n", {k(K::Enter)}},
        {"\r\r\n", {k(K::Enter), k(K::Enter)}},
        {"\n\n", {k(K::Enter), k(K::Enter)}},
        {"\r\n\n", {k(K::Enter), k(K::Enter)}},
        {"\ra\n", {k(K::Enter), ch('a'), k(K::Enter)}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(shown(c.bytes));
        EXPECT_EQ(decodeRedirected(c.bytes), c.keys);
    }
}

// Several bytes differ from the terminal on purpose: zero types character 254 and does not ring,
// 0x7f is typed and is no Backspace, and C3 A9 stays two characters and is not joined into one.
TEST(KeyDecoder, RedirectedEachByteIsOneKeyWithoutSequences) {
    EXPECT_EQ(decodeRedirected(std::string(1, '\0')), std::vector<Key>{ch(254)});
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(decodeRedirected("\x1b[D"), (std::vector<Key>{k(K::Erase), ch('['), ch('D')}));
    EXPECT_EQ(decodeRedirected("\x7f"), std::vector<Key>{ch(0x7f)});
    EXPECT_EQ(decodeRedirected("\xc3\xa9\x80\xff"), (std::vector<Key>{ch(0xc3), ch(0xa9), ch(0x80), ch(0xff)}));
    EXPECT_EQ(decodeRedirected("x y"), typedText("x y"));
}

TEST(KeyDecoder, RedirectedControlBytesMeanWhatTheyMeanOnTheTerminal) {
    // Zero is left out because it rings on the terminal but types 254 here. Of the bytes skipped
    // below, line feed is Enter here and LineFeed there; the meaning of carriage return and ESC
    // can depend on their neighbours, and the tests above cover them.
    for (int b = 1; b < 0x20; ++b) {
        if (b == 0x0A || b == 0x0D || b == 0x1B) continue;
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(decodeRedirected(byte), decodeTerminal(byte).keys);
    }
}

}  // namespace
