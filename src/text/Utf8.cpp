/*
 * Checks and decodes UTF-8. decodeUtf8Text takes the length of each sequence from its lead byte,
 * tests every later byte against those before it, and only then puts the code point together. One
 * bad byte refuses the whole text.
 */
#include "text/Utf8.h"

namespace vardelm {

std::size_t utf8Length(const unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool continuesUtf8(const std::string_view partial, const unsigned char byte) {
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Only the second byte has special limits. E0 9F BF would spell U+07FF, which fits in two
    // bytes, and ED A0 80 the surrogate U+D800.
    if (partial.size() == 1) {
        switch (static_cast<unsigned char>(partial[0])) {
            case 0xE0: low = 0xA0; break;
            case 0xED: high = 0x9F; break;
            case 0xF0: low = 0x90; break;
            case 0xF4: high = 0x8F; break;
            default: break;
        }
    }
    return byte >= low && byte <= high;
}

char32_t decodeUtf8(const std::string_view sequence) {
    // E2 82 AC keeps 2 from the lead, then gives 0x82 and finally 0x20AC.
    const unsigned leadBits = sequence.size() == 2 ? 0x1F : sequence.size() == 3 ? 0x0F : 0x07;
    char32_t c = static_cast<unsigned char>(sequence[0]) & leadBits;
    for (std::size_t i = 1; i < sequence.size(); ++i) c = (c << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3Fu);
    return c;
}

std::optional<std::u32string> decodeUtf8Text(const std::string_view text) {
    std::u32string codePoints;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            codePoints += static_cast<char32_t>(lead);
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(lead);
        // A sequence cut short by the end of the text is refused before its bytes are read.
        if (length == 0 || i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k)
            if (!continuesUtf8(text.substr(i, k), static_cast<unsigned char>(text[i + k]))) return std::nullopt;
        codePoints += decodeUtf8(text.substr(i, length));
        i += length;
    }
    return codePoints;
}

}  // namespace vardelm
