// UTF-8, the one codec of the program: the encoding of a code point, and
// the strict decoding of the terminal's keys and the host's file names (no
// over-long forms, no surrogates, nothing beyond U+10FFFF).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vardelm {

struct Utf8Bytes {
    std::array<char, 4> bytes{};
    std::size_t size = 0;
};

// The bytes of a code point up to U+10FFFF.
constexpr Utf8Bytes encodeUtf8(const char32_t c) {
    Utf8Bytes g;
    auto put = [&g](const unsigned value) { g.bytes[g.size++] = static_cast<char>(value); };
    if (c < 0x80) {
        put(static_cast<unsigned>(c));
    } else if (c < 0x800) {
        put(0xC0u | static_cast<unsigned>(c >> 6));
        put(0x80u | static_cast<unsigned>(c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0u | static_cast<unsigned>(c >> 12));
        put(0x80u | static_cast<unsigned>((c >> 6) & 0x3F));
        put(0x80u | static_cast<unsigned>(c & 0x3F));
    } else {
        put(0xF0u | static_cast<unsigned>(c >> 18));
        put(0x80u | static_cast<unsigned>((c >> 12) & 0x3F));
        put(0x80u | static_cast<unsigned>((c >> 6) & 0x3F));
        put(0x80u | static_cast<unsigned>(c & 0x3F));
    }
    return g;
}

// The length of the sequence a lead byte starts: 2 to 4, or 0 for a byte
// that starts none (a continuation byte, an over-long lead, beyond U+10FFFF).
// Bytes below 0x80 stand alone and are not leads either.
std::size_t utf8Length(unsigned char lead);

// Whether `byte` may follow `partial`, the start of a sequence (lead byte
// first). The narrower ranges of the second byte keep out over-long forms,
// surrogates and code points beyond U+10FFFF.
bool continuesUtf8(std::string_view partial, unsigned char byte);

// The code point of a whole sequence that utf8Length and continuesUtf8 accepted.
char32_t decodeUtf8(std::string_view sequence);

// The code points of a text, or nothing when it is not valid UTF-8.
std::optional<std::u32string> decodeUtf8Text(std::string_view text);

}  // namespace vardelm
