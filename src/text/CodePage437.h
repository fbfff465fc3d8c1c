// The text screen's character set: the glyph of every byte as UTF-8, and the
// byte that a Unicode character typed on a UTF-8 terminal stands for.
#pragma once

#include <optional>
#include <string_view>

namespace vardelm {

std::string_view glyphUtf8(unsigned char byte);

std::optional<unsigned char> byteForCodePoint(char32_t codePoint);

}  // namespace vardelm
