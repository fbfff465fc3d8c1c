/*
 * Applies keys to a reply editor and checks its text, its position, its insert mode and the result
 * of the last key. Most tests are tables: check sets up the start state, run plays the script
 * through applyKey, and the end state is compared. The word moves, the long reply and the random
 * run call applyKey directly, since they look at the editor after single keys or count refusals. A
 * length of 255 is the limit that much of this turns on.
 */
#include "classic/console/ReplyEditor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace vardelm;

namespace {

// One step of a script: a run of typed characters or one other key.
struct Step {
    // Needed beside the std::string form because a literal in a list would otherwise take two
    // user-defined conversions, which the language does not allow there.
    Step(const char* typedText) : text(typedText) {}
    Step(std::string typedText) : text(std::move(typedText)) {}
    Step(KeyCode key) : code(key), isKey(true) {}
    std::string text;
    KeyCode code = KeyCode::Ignored;
    // A flag of its own is needed because the default code, Ignored, is also a key that scripts
    // use.
    bool isKey = false;
};

struct State {
    std::string text;
    std::size_t position = 0;
    bool insert = false;
};

// Applies the script and returns the result of its last key.
EditResult run(ReplyEditor& editor, const std::vector<Step>& script) {
    EditResult last = EditResult::Continue;
    for (const Step& step : script) {
        if (step.isKey) {
            last = applyKey(editor, Key{step.code, 0});
            continue;
        }
        for (const char c : step.text) last = applyKey(editor, Key{KeyCode::Character, static_cast<unsigned char>(c)});
    }
    return last;
}

// A row without a result still checks it: the default Continue means that its last key neither
// rang nor ended the reply.
struct Case {
    const char* name;
    State start;
    std::vector<Step> script;
    State expected;
    EditResult result = EditResult::Continue;
};

void check(const Case& c) {
    SCOPED_TRACE(c.name);
    // The fields are set directly, so a row can begin in the middle of a text without typing it
    // first. The values must stay in the order in which the editor declares its members.
    ReplyEditor editor{c.start.text, c.start.position, c.start.insert};
    EXPECT_EQ(run(editor, c.script), c.result);
    EXPECT_EQ(editor.text, c.expected.text);
    EXPECT_EQ(editor.position, c.expected.position);
    EXPECT_EQ(editor.insert, c.expected.insert);
}

using K = KeyCode;
// Names for the insert flag, so that a row such as {"abc", 2, kIns} reads without looking up what
// true means.
constexpr bool kIns = true;
constexpr bool kOver = false;

// Overtype replaces while there is a character at the position and appends after that: XYZ typed
// at 2 in "abc" replaces the c and adds two, giving "abXYZ" with position 5.
TEST(ReplyEditor, TypingInOvertypeAndInsertMode) {
    const Case cases[] = {
        {"overtype appends at the end", {"", 0, kOver}, {"abc"}, {"abc", 3, kOver}},
        {"overtype replaces", {"abcd", 1, kOver}, {"XY"}, {"aXYd", 3, kOver}},
        {"overtype runs on past the end", {"abc", 2, kOver}, {"XYZ"}, {"abXYZ", 5, kOver}},
        {"insert inserts before the position", {"abcd", 1, kIns}, {"XY"}, {"aXYbcd", 3, kIns}},
        {"Ins toggles into insert", {"abcd", 1, kOver}, {K::Insert, "X"}, {"aXbcd", 2, kIns}},
        {"Ins toggles back to overtype", {"abcd", 1, kIns}, {K::Insert, "X"}, {"aXcd", 2, kOver}},
        {"a control character is typed", {"ab", 1, kOver}, {"\x01\x1a"}, {"a\x01\x1a", 3, kOver}},
    };
    for (const Case& c : cases) check(c);
}

// Backspace and Del keep insert mode, while Ctrl-End and Esc switch it off. At position 0
// Backspace has nothing on its left and removes the character at the position, so "abcd" becomes
// "bcd"; on an empty reply it does nothing and does not ring.
TEST(ReplyEditor, DeletingKeys) {
    const Case cases[] = {
        {"Backspace deletes left and keeps insert", {"abcd", 2, kIns}, {K::Backspace}, {"acd", 1, kIns}},
        {"Backspace at 0 deletes at the position", {"abcd", 0, kOver}, {K::Backspace}, {"bcd", 0, kOver}},
        {"Backspace on an empty reply", {"", 0, kIns}, {K::Backspace}, {"", 0, kIns}},
        {"Backspace at the end", {"abc", 3, kOver}, {K::Backspace, K::Backspace}, {"a", 1, kOver}},
        {"Del deletes at the position and keeps insert", {"abcd", 1, kIns}, {K::Delete}, {"acd", 1, kIns}},
        {"Del at the end does nothing", {"abc", 3, kOver}, {K::Delete}, {"abc", 3, kOver}},
        {"Ctrl-End cuts from the position", {"abcdef", 2, kIns}, {K::DeleteToEnd}, {"ab", 2, kOver}},
        {"Ctrl-End at 0 empties the reply", {"abc", 0, kOver}, {K::DeleteToEnd}, {"", 0, kOver}},
        {"Esc erases all", {"abc", 2, kIns}, {K::Erase}, {"", 0, kOver}},
        {"typing after Esc starts afresh", {"abc", 2, kOver}, {K::Erase, "x"}, {"x", 1, kOver}},
    };
    for (const Case& c : cases) check(c);
}

// Insert ends even when the key cannot move, as with Left at 0. Right at the end extends the reply
// by a blank per press, so two presses take "abc" from 3 to 5.
TEST(ReplyEditor, MovingKeysSwitchInsertOff) {
    const Case cases[] = {
        {"Left", {"abc", 2, kIns}, {K::Left}, {"abc", 1, kOver}},
        {"Left at 0 still ends insert", {"abc", 0, kIns}, {K::Left}, {"abc", 0, kOver}},
        {"Right", {"abc", 1, kIns}, {K::Right}, {"abc", 2, kOver}},
        {"Right at the end types a blank", {"abc", 3, kIns}, {K::Right, K::Right}, {"abc  ", 5, kOver}},
        {"Home", {"abc", 2, kIns}, {K::Home}, {"abc", 0, kOver}},
        {"End", {"abc", 0, kIns}, {K::End}, {"abc", 3, kOver}},
        {"word left", {"ab cd", 5, kIns}, {K::WordLeft}, {"ab cd", 3, kOver}},
        {"word right", {"ab cd", 0, kIns}, {K::WordRight}, {"ab cd", 3, kOver}},
        {"Ctrl-J is ignored but ends insert", {"abc", 1, kIns}, {K::LineFeed}, {"abc", 1, kOver}},
        {"Enter ends the reply where it stands", {"abc", 1, kIns}, {K::Enter}, {"abc", 1, kOver}, EditResult::Done},
    };
    for (const Case& c : cases) check(c);
}

// These keys keep text, position and insert mode as they were, unlike Ctrl-J, which ends insert.
// They differ in the result: Ctrl-T and Ignored continue, Bell and Break report themselves.
TEST(ReplyEditor, KeysThatLeaveTheReplyAlone) {
    const Case cases[] = {
        {"Ctrl-T", {"abc", 1, kIns}, {K::KeyLine}, {"abc", 1, kIns}},
        {"a function key", {"abc", 1, kIns}, {K::Ignored}, {"abc", 1, kIns}},
        {"a bell key", {"abc", 1, kIns}, {K::Bell}, {"abc", 1, kIns}, EditResult::Bell},
        {"Break gives up the reply", {"abc", 1, kIns}, {K::Break}, {"abc", 1, kIns}, EditResult::Break},
    };
    for (const Case& c : cases) check(c);
}

TEST(ReplyEditor, WordMovesTreatEverythingButLettersAndDigitsAsSeparators) {
    //                       0123456789012
    const std::string text = "ab, cd-ef  g1";
    struct Move {
        KeyCode key;
        std::size_t from;
        std::size_t to;
    };
    // A move ends at the start of a word or at an end of the text. Left from 8, inside "ef", goes
    // to its start at 7, and from there over the hyphen to 4. Right from 12 finds no further word
    // and stops at 13, the length of the text.
    const Move moves[] = {
        {K::WordLeft, 13, 11}, {K::WordLeft, 11, 7},  {K::WordLeft, 8, 7},    {K::WordLeft, 7, 4},
        {K::WordLeft, 3, 0},   {K::WordLeft, 0, 0},   {K::WordRight, 0, 4},   {K::WordRight, 2, 4},
        {K::WordRight, 4, 7},  {K::WordRight, 7, 11}, {K::WordRight, 12, 13}, {K::WordRight, 13, 13},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << (m.key == K::WordLeft ? "left" : "right") << " from " << m.from);
        ReplyEditor editor{text, m.from, false};
        applyKey(editor, Key{m.key, 0});
        EXPECT_EQ(editor.position, m.to);
        EXPECT_EQ(editor.text, text);
    }

    // An underscore and a byte beyond ASCII separate words too.
    ReplyEditor editor{"a_b\x82z", 0, false};
    applyKey(editor, Key{K::WordRight, 0});
    EXPECT_EQ(editor.position, 2u);
    applyKey(editor, Key{K::WordRight, 0});
    // Byte 0x82 at index 3 is passed over as a separator, so the second move goes from b at 2 to z
    // at 4.
    EXPECT_EQ(editor.position, 4u);
}

// The target is the next multiple of 8 beyond the position, never the position itself: 3 goes to 8
// with five blanks, and 8 goes to 16 with eight. In insert mode the text behind is pushed along,
// in overtype it is replaced.
TEST(ReplyEditor, TabTypesBlanksToTheNextMultipleOfEight) {
    const Case cases[] = {
        {"overtype replaces", {"abcdefghij", 3, kOver}, {K::Tab}, {"abc     ij", 8, kOver}},
        {"overtype runs past the end", {"abcdef", 5, kOver}, {K::Tab}, {"abcde   ", 8, kOver}},
        {"insert inserts", {"abcd", 2, kIns}, {K::Tab}, {"ab      cd", 8, kIns}},
        {"from a multiple of 8 a full stop", {"12345678", 8, kOver}, {K::Tab}, {"12345678        ", 16, kOver}},
        {"from an empty reply", {"", 0, kIns}, {K::Tab}, {"        ", 8, kIns}},
    };
    for (const Case& c : cases) check(c);
}

// What counts is whether the key would make the text longer than 255, not whether the reply is
// full: overtyping and moving inside a full reply still work. A refused key rings and leaves text,
// position and insert mode alone.
TEST(ReplyEditor, ReplyHoldsAtMost255Characters) {
    const std::string full(255, 'x');
    const std::string almost(254, 'x');
    // Tab is refused as a whole and does not type the blanks that would fit. Inserting 8 into 250
    // would give 258; overtyping from 250 or 248 would reach 256. From 247 a single blank leads to
    // 248, which fits.
    const Case cases[] = {
        {"the 255th character is accepted", {almost, 254, kOver}, {"y"}, {almost + "y", 255, kOver}},
        {"the 256th character is refused", {full, 255, kOver}, {"y"}, {full, 255, kOver}, EditResult::Bell},
        {"insert in the middle is refused", {full, 10, kIns}, {"y"}, {full, 10, kIns}, EditResult::Bell},
        {"overtype inside a full reply is fine", {full, 0, kOver}, {"y"}, {"y" + full.substr(1), 1, kOver}},
        {"Right at the end is refused and keeps the mode",
         {full, 255, kIns},
         {K::Right},
         {full, 255, kIns},
         EditResult::Bell},
        {"Right inside a full reply moves", {full, 3, kIns}, {K::Right}, {full, 4, kOver}},
        {"overtype Tab inside a full reply fits",
         {full, 0, kOver},
         {K::Tab},
         {std::string(8, ' ') + full.substr(8), 8, kOver}},
        {"insert Tab is refused whole",
         {std::string(250, 'x'), 0, kIns},
         {K::Tab},
         {std::string(250, 'x'), 0, kIns},
         EditResult::Bell},
        {"overtype Tab reaching past the limit is refused whole",
         {full, 250, kOver},
         {K::Tab},
         {full, 250, kOver},
         EditResult::Bell},
        {"Tab at the end needing 8 blanks is refused",
         {std::string(248, 'x'), 248, kOver},
         {K::Tab},
         {std::string(248, 'x'), 248, kOver},
         EditResult::Bell},
        {"Tab at the end that still fits",
         {std::string(247, 'x'), 247, kOver},
         {K::Tab},
         {std::string(247, 'x') + " ", 248, kOver}},
        {"after a refusal Backspace still works",
         {full, 255, kOver},
         {"y", K::Backspace, "z"},
         {almost + "z", 255, kOver}},
    };
    for (const Case& c : cases) check(c);
}

// The first 255 keys are accepted and the other 45 ring without moving the position.
TEST(ReplyEditor, TypingALongReplyStopsAtTheLimit) {
    ReplyEditor editor;
    int bells = 0;
    for (int i = 0; i < 300; ++i)
        if (applyKey(editor, Key{KeyCode::Character, 'a'}) == EditResult::Bell) ++bells;
    EXPECT_EQ(editor.text.size(), kMaxReplyLength);
    EXPECT_EQ(editor.position, kMaxReplyLength);
    EXPECT_EQ(bells, 300 - 255);
}

TEST(ReplyEditor, RandomKeysKeepTheReplyWithinItsBounds) {
    std::mt19937 random(437);
    // Codes are drawn from 0 up to the value of Bell, so a key code placed behind Bell in the
    // enumeration would not be tried here.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(KeyCode::Bell));
    ReplyEditor editor;
    int timesFull = 0;
    for (int i = 0; i < 20000; ++i) {
        // Esc and Ctrl-End mostly become typing, so that the reply keeps
        // running into its limit.
        int code = pick(random);
        // An erasing key is let through only when i is a multiple of 50. Otherwise the reply would
        // be emptied too often to grow to 255 characters.
        if ((code == static_cast<int>(KeyCode::Erase) || code == static_cast<int>(KeyCode::DeleteToEnd)) && i % 50 != 0)
            code = static_cast<int>(KeyCode::Character);
        const Key key{static_cast<KeyCode>(code), static_cast<unsigned char>('a' + i % 26)};
        // Copied before the key is applied, to prove below that a refused key changed nothing in
        // the text.
        const std::string before = editor.text;
        // Enter and Break are drawn too; their result does not stop the loop, and the same editor
        // goes on taking keys.
        const EditResult result = applyKey(editor, key);
        ASSERT_LE(editor.text.size(), kMaxReplyLength);
        ASSERT_LE(editor.position, editor.text.size());
        if (result == EditResult::Bell) {
            ASSERT_EQ(editor.text, before);
        }
        if (editor.text.size() == kMaxReplyLength) ++timesFull;
    }
    // Guards the test itself: if the reply had seldom been full, the bounds above would have held
    // without being put to the test.
    EXPECT_GT(timesFull, 100);
}

}  // namespace
