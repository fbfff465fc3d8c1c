/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions: glyphUtf8 gives a
 * byte's glyph as UTF-8, and byteForCodePoint leads from a code point back to a byte.
 * singleCodePoint sits between them, turning the glyph text into a number that can be compared or
 * fed back. The round trip starts at byte 1 because byte 0 shares its blank with 0x20.
 */
#include "text/CodePage437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

using namespace vardelm;

namespace {

// Decodes one UTF-8 character that must fill the whole text; U+FFFD when the
// text is anything else.
char32_t singleCodePoint(std::string_view text) {
    if (text.empty()) return 0xFFFD;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.size() != length) return 0xFFFD;
    // The shifted mask drops the length marker from the lead byte. For E2 98 BA the length is 3
    // and the mask 0x0F, leaving 2; the loop then makes 0x98 and finally 0x263A.
    char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (next & 0x3Fu);
    }
    return c;
}

TEST(CodePage437, GlyphsOfSelectedBytes) {
    struct Glyph {
        unsigned char byte;
        char32_t codePoint;
    };
    const Glyph glyphs[] = {
        {0x00, 0x0020}, {0x01, 0x263A}, {0x02, 0x263B}, {0x07, 0x2022}, {0x0A, 0x25D9}, {0x0D, 0x266A}, {0x10, 0x25BA},
        {0x13, 0x203C}, {0x14, 0x00B6}, {0x15, 0x00A7}, {0x1B, 0x2190}, {0x1C, 0x221F}, {0x1F, 0x25BC}, {0x20, 0x0020},
        {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7}, {0x9F, 0x0192}, {0xA9, 0x2310},
        {0xB0, 0x2591}, {0xC5, 0x253C}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xEA, 0x03A9}, {0xF9, 0x2219},
        {0xFA, 0x00B7}, {0xFC, 0x207F}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (const Glyph& g : glyphs) {
        SCOPED_TRACE(static_cast<int>(g.byte));
        EXPECT_EQ(singleCodePoint(glyphUtf8(g.byte)), g.codePoint);
    }
    // These compare raw bytes, so they hold independently of singleCodePoint.
    EXPECT_EQ(glyphUtf8(0x01), "\xe2\x98\xba");
    EXPECT_EQ(glyphUtf8(0x82), "\xc3\xa9");
    EXPECT_EQ(glyphUtf8('A'), "A");
}

TEST(CodePage437, EveryByteHasItsOwnGlyphAndMapsBack) {
    std::set<char32_t> seen;
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char32_t c = singleCodePoint(glyphUtf8(static_cast<unsigned char>(b)));
        // Stops at the first undecodable glyph, since 0xFFFD would only confuse the checks below.
        ASSERT_NE(c, 0xFFFDu);
        EXPECT_TRUE(seen.insert(c).second) << "glyph used twice";
        EXPECT_EQ(byteForCodePoint(c), static_cast<unsigned char>(b));
    }
    // Byte 0 shows a blank, and a typed blank is the blank character.
    EXPECT_EQ(byteForCodePoint(singleCodePoint(glyphUtf8(0))), ' ');
}

TEST(CodePage437, CharactersOutsideTheSetHaveNoByte) {
    // Control codes have no byte although the bytes of the same value have glyphs: byte 0x01 maps
    // to U+263A, not U+0001.
    for (const char32_t c : {U'\u0000', U'\u0001', U'\u001B', U'\u007F', U'\u0080', U'\u009B', U'\u00A4', U'\u20AC',
                             U'\u2603', U'\U0001F600', U'\uFFFD'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_EQ(byteForCodePoint(c), std::nullopt);
    }
}

TEST(CodePage437, LookAlikeGreekLettersMapToTheirGlyphs) {
    // The reverse mapping is many-to-one here: U+00DF gives 0xE1 as well.
    EXPECT_EQ(byteForCodePoint(U'\u03B2'), 0xE1);  // beta, drawn as the sharp s
    EXPECT_EQ(byteForCodePoint(U'\u03BC'), 0xE6);  // mu, drawn as the micro sign
}

}  // namespace
