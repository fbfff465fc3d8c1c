#include "text/FieldWords.h"

#include <algorithm>
#include <cstring>

namespace vardelm {

namespace {

constexpr int kWordDigits = 3;  // at most this many digits on either side of the point

std::uint32_t powerOfTen(const int count) {
    std::uint32_t power = 1;
    for (int i = 0; i < count; ++i) power *= 10;
    return power;
}

// The word holding `text` (8 characters, 0 where nothing stands); copied
// out of it in the same way, it gives back the characters in their order.
std::uint64_t wordOf(const char (&text)[8]) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return word;
}

// The P positions before the point for a whole part, from character `at`
// on, as the digits lay them out: blanks, the sign, a 0 when there is no
// whole digit and room for it, the digits; 0 when the sign and the digits
// take more than P positions.
std::uint64_t wholePartWord(const std::size_t at, const int p, std::uint32_t whole, const bool negative) {
    char text[8] = {};
    char* const start = text + at;
    char* next = start + p;
    for (; whole != 0; whole /= 10) {
        if (next == start) return 0;
        *--next = static_cast<char>('0' + whole % 10);
    }
    if (next == start + p && next - start > (negative ? 1 : 0)) *--next = '0';
    if (negative) {
        if (next == start) return 0;
        *--next = '-';
    }
    while (next != start) *--next = ' ';
    return wordOf(text);
}

// The point and the F places of `places`, from character `at` on.
std::uint64_t placesWord(const std::size_t at, const int f, std::uint32_t places) {
    char text[8] = {};
    char* const point = text + at;
    *point = '.';
    for (int j = f; j >= 1; --j, places /= 10) point[j] = static_cast<char>('0' + places % 10);
    return wordOf(text);
}

}  // namespace

FieldWords fieldWordsFor(const std::string_view beforeText, const int p, const int f,
                         const std::string_view afterText) {
    FieldWords words;
    const std::size_t before = beforeText.size();
    const std::size_t point = before + static_cast<std::size_t>(p);
    const std::size_t length = point + static_cast<std::size_t>(1 + f) + afterText.size();
    if (p > kWordDigits || f > kWordDigits || length > sizeof(std::uint64_t)) return words;
    char literals[2][8] = {};
    std::copy(beforeText.begin(), beforeText.end(), literals[0]);
    std::copy(afterText.begin(), afterText.end(), literals[1] + point + 1 + f);
    const std::uint64_t beforeWord = wordOf(literals[0]);
    const std::uint64_t afterWord = wordOf(literals[1]);

    words.wholeCount = powerOfTen(p);
    words.scale = powerOfTen(f);
    words.limit = words.wholeCount * words.scale;
    words.reciprocal = (std::uint64_t{1} << 44) / words.scale + 1;
    words.length = length;
    words.table.resize(2 * std::size_t{words.wholeCount} + words.scale);
    std::uint64_t* entry = words.table.data();
    for (const bool negative : {false, true}) {
        // A negative whole part of P digits leaves the sign no room: those
        // entries stay 0.
        const std::uint32_t fitting = negative ? words.wholeCount / 10 : words.wholeCount;
        for (std::uint32_t whole = 0; whole < fitting; ++whole) {
            const std::uint64_t word = wholePartWord(before, p, whole, negative);
            entry[whole] = word == 0 ? 0 : word | beforeWord;
        }
        entry += words.wholeCount;
    }
    for (std::uint32_t places = 0; places < words.scale; ++places) *entry++ = placesWord(point, f, places) | afterWord;
    return words;
}

}  // namespace vardelm
