/*
 * Checks how a typed reply becomes a text or a number, table by table. A parser has three
 * outcomes: a value, an empty optional for a reply refused for its form, and a numbered failure
 * that leaves the call. failureOf turns the last into its number, with 0 for none, so the number
 * tests can tell refusal from failure.
 */
#include "classic/console/ReplyParsing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/Failures.h"

using namespace vardelm;

namespace {

TEST(ReplyParsing, TextReplies) {
    struct TextCase {
        std::string_view reply;
        std::optional<std::string> value;
    };
    // An opening quote keeps blanks and commas, and without a closing quote the text runs to the
    // end of the reply. After a closing quote only blanks and tabs appear in the accepted cases.
    const TextCase cases[] = {
        {"", ""},
        {"    ", ""},
        {"\t\n ", ""},
        {"  data.txt  ", "data.txt"},
        {"\t\n name", "name"},
        {"My File", "My File"},
        {"name\t", "name\t"},  // only blanks are trimmed at the end
        {"y", "y"},
        {" Y ", "Y"},
        {"ab\"c", "ab\"c"},  // a quote inside an unquoted text is ordinary
        {"\"  a, b  \"", "  a, b  "},
        {"  \"abc\"  \t", "abc"},
        {"\"abc", "abc"},
        {"\"abc  ", "abc  "},
        {"\"\"", ""},
        {"\"", ""},
        {"a,b", std::nullopt},
        {"abc,", std::nullopt},
        {",", std::nullopt},
        {"\"abc\" x", std::nullopt},
        {"\"abc\",", std::nullopt},
        {"\"a\"\"b\"", std::nullopt},
    };
    for (const TextCase& c : cases) EXPECT_EQ(parseTextReply(c.reply), c.value) << "[" << c.reply << "]";
}

TEST(ReplyParsing, NumberReplies) {
    struct NumberCase {
        std::string_view reply;
        std::optional<Real> value;
    };
    // Blanks between the characters of a number are skipped, so "1 2" is 12. &HFFFF is taken as a
    // signed 16-bit pattern, hence -1.
    const NumberCase cases[] = {
        {"", 0.0f},
        {"   ", 0.0f},
        {"12", 12.0f},
        {"  12  ", 12.0f},
        {"\t-3.5\n", -3.5f},
        {"1 2", 12.0f},
        {"- 5", -5.0f},
        {"-", 0.0f},
        {".", 0.0f},
        {"1.52", 1.52f},
        {"&HFFFF", -1.0f},
        {"5%", 5.0f},
        {"5 !  ", 5.0f},
        {"1E-50", 0.0f},
        {"12abc", std::nullopt},
        {"abc", std::nullopt},
        {"1,2", std::nullopt},
        {"1,", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1+2", std::nullopt},
        {"5%x", std::nullopt},
        {"\"5\"", std::nullopt},
        // Text after an out-of-range number is refused for its form.
        {"1E39x", std::nullopt},
    };
    for (const NumberCase& c : cases) {
        std::optional<Real> value;
        EXPECT_EQ(failureOf([&] { value = parseNumberReply(c.reply); }), 0) << "[" << c.reply << "]";
        EXPECT_EQ(value, c.value) << "[" << c.reply << "]";
    }
    // A comparison of Reals takes -0 and 0 as equal, so the bits are compared: 0x80000000 is the
    // sign bit alone.
    const std::optional<Real> tiny = parseNumberReply("-1E-50");
    ASSERT_TRUE(tiny.has_value());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*tiny), 0x80000000u);
}

TEST(ReplyParsing, NumberFailuresReachTheDialogue) {
    struct FailureCase {
        std::string_view reply;
        int failure;
    };
    // 1.5E+400x fails with 6 despite the x, while 1E39x above is merely refused.
    const FailureCase cases[] = {
        {"1E39", 6},  {"-1E39", 6},   {"1.5E+400", 6}, {"1.5E+400x", 6}, {"3.4028236E38", 6},
        {"5.5%", 13}, {"70000%", 13}, {"1E2%", 13},    {"&H10000%", 13},
    };
    for (const FailureCase& c : cases)
        EXPECT_EQ(failureOf([&] { parseNumberReply(c.reply); }), c.failure) << "[" << c.reply << "]";
}

TEST(ReplyParsing, TextsAreEqualOnlyByteForByte) {
    EXPECT_TRUE(textEquals("Y", "Y"));
    EXPECT_TRUE(textEquals("", ""));
    EXPECT_FALSE(textEquals("y", "Y"));
    EXPECT_FALSE(textEquals("Y ", "Y"));
    EXPECT_FALSE(textEquals("Y", "YES"));
    // The explicit length 3 keeps the bytes after the zero; built from the bare literal, both
    // views would end at "a".
    EXPECT_TRUE(textEquals(std::string_view("a\0b", 3), std::string_view("a\0b", 3)));
    EXPECT_FALSE(textEquals(std::string_view("a\0b", 3), std::string_view("a\0c", 3)));
    EXPECT_EQ(parseTextReply(" Y "), std::optional<std::string>("Y"));
    EXPECT_FALSE(textEquals(*parseTextReply("y"), "Y"));
}

}  // namespace
