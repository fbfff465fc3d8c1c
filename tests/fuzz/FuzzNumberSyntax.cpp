// scanNumber on arbitrary bytes, checked against a reference reading of the
// number syntax written here from the rules: the characters that a decimal
// number ignores are removed first, the mantissa is cut to 18 significant
// digits on the compacted text, and glibc's strtod (correctly rounded) gives
// the double. Also: the rounding to Real fails exactly when the nearest float
// would be an infinity, and a NUL ends the text.

#include <cmath>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "core/RunError.h"
#include "text/NumberSyntax.h"

using namespace vardelm;

namespace {

// One reading's result, filled alike by the reference and by scanNumber so the two can be
// compared. When `failure` is not 0 the other fields carry no meaning; `end` is an index into the
// whole text, not an offset from `start`.
struct Outcome {
    int failure = 0;
    double value = 0;
    std::size_t end = 0;
    unsigned char next = 0;
};

unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }
bool isSpacing(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }

Outcome referenceScan(std::string_view text, std::size_t start) {
    Outcome out;
    std::size_t pos = std::min(start, text.size());
    while (pos < text.size() && isSpacing(static_cast<unsigned char>(text[pos]))) ++pos;
    // The window of 255 characters is counted after the leading spacing, so blanks in front use up
    // none of it. A NUL inside the window shortens it further.
    std::size_t limit = std::min(text.size(), pos + 255);
    for (std::size_t i = pos; i < limit; ++i)
        if (text[i] == '\0') {
            limit = i;
            break;
        }
    // Gives 0 from the limit on, so the loops below need no bounds checks: 0 is no digit, sign,
    // mark or spacing and stops each of them.
    const auto at = [&](std::size_t i) -> unsigned char { return i < limit ? static_cast<unsigned char>(text[i]) : 0; };

    std::size_t end = pos;
    bool whole = true;
    double value = 0;
    std::size_t markAt = 0;  // where a type mark would stand

    // A "&" not followed by H or O is octal too. Nothing is skipped inside this form, so a blank
    // ends its digits, unlike in the decimal form. With no digits at all the value is 0.
    if (at(pos) == '&') {
        std::size_t i = pos + 1;
        unsigned base = 8;
        if (upper(at(i)) == 'H') {
            base = 16;
            ++i;
        } else if (upper(at(i)) == 'O') {
            ++i;
        }
        bool negative = false;
        if (at(i) == '+' || at(i) == '-') {
            negative = at(i) == '-';
            ++i;
        }
        unsigned long long magnitude = 0;
        for (;; ++i) {
            const unsigned char c = upper(at(i));
            unsigned digit = 99;
            if (c >= '0' && c <= '9') digit = c - '0';
            if (c >= 'A' && c <= 'F') digit = c - 'A' + 10u;
            if (digit >= base) break;
            magnitude = magnitude * base + digit;
            // Tested after each digit, so the magnitude never exceeds 32 bits before the next
            // multiplication and the 64-bit variable cannot wrap.
            if (magnitude > 0xFFFFFFFFull) {
                out.failure = 6;
                return out;
            }
        }
        if (negative && magnitude > 0x80000000ull) {
            out.failure = 6;
            return out;
        }
        const long long result = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
        const bool longMark = at(i) == '&';
        // Without a "&" behind the digits, a result that fits 16 bits is taken as a signed 16-bit
        // pattern: &HFFFF gives -1, while &HFFFF& gives 65535. Everything else wraps to signed 32
        // bits, so &HFFFFFFFF gives -1 as well.
        if (!longMark && result >= 0 && result <= 0xFFFF)
            value = static_cast<short>(static_cast<unsigned short>(result));
        else
            value = static_cast<int>(static_cast<unsigned int>(result));
        end = i;
        markAt = i;
    } else {
        // The decimal number on its text with blanks, tabs, LFs and CRs taken out.
        std::string compact;
        // Place in `text` of each compacted character, so that positions can be given in the
        // original text: "1 2" compacts to "12" with origins 0 and 2.
        std::vector<std::size_t> origin;
        for (std::size_t i = pos; i < limit; ++i) {
            const unsigned char c = at(i);
            if (isSpacing(c) || c == '\r') continue;
            compact += static_cast<char>(upper(c));
            origin.push_back(i);
        }
        std::size_t k = 0;
        const auto here = [&]() -> unsigned char {
            return k < compact.size() ? static_cast<unsigned char>(compact[k]) : 0;
        };
        // Call it after `++k`, since it looks at the character before `k`. The end lies right
        // behind the last character used, so blanks that follow the number are not counted in; if
        // nothing is used, it stays at `pos`.
        const auto consumed = [&] { end = origin[k - 1] + 1; };
        bool negative = false;
        if (here() == '+' || here() == '-') {
            negative = here() == '-';
            ++k;
            consumed();
        }
        std::string before;
        std::string after;
        bool point = false;
        for (;;) {
            const unsigned char c = here();
            if (c >= '0' && c <= '9')
                (point ? after : before) += static_cast<char>(c);
            else if (c == '.' && !point)
                point = true;
            else
                break;
            ++k;
            consumed();
        }
        bool letter = false;
        long long exponent = 0;
        // The letter is consumed even when no exponent digits follow: "1E" is 1 with exponent 0,
        // but no longer counts as whole.
        if (here() == 'E' || here() == 'D') {
            letter = true;
            ++k;
            consumed();
            bool negativeExponent = false;
            if (here() == '+' || here() == '-') {
                negativeExponent = here() == '-';
                ++k;
                consumed();
            }
            while (here() >= '0' && here() <= '9') {
                // Capped so that a long run of digits cannot overflow. With at most 255 characters
                // in the window, the mantissa's own power is far too small to bring a capped
                // exponent back into the range of a double.
                exponent = std::min(32767LL, exponent * 10 + (here() - '0'));
                ++k;
                consumed();
            }
            if (negativeExponent) exponent = -exponent;
        }
        whole = !point && !letter;
        std::string significant = before + after;
        const std::size_t first = significant.find_first_not_of('0');
        // A mantissa of zeros, or with no digits, skips all this and leaves +0, whatever its sign
        // or exponent: "-0" gives +0 and "0E999" does not fail.
        if (first != std::string::npos) {
            significant = significant.substr(first);
            // The point becomes a power of ten: "12.345" turns into 12345 with power -3. Leading
            // zeros are already gone, so they take none of the 18 digits. Digits beyond these are
            // cut, not rounded, and each one cut raises the power by one.
            long long power = -static_cast<long long>(after.size());
            if (significant.size() > 18) {
                power += static_cast<long long>(significant.size() - 18);
                significant.resize(18);
            }
            const std::string decimal = significant + "e" + std::to_string(power + exponent);
            const double magnitude = std::strtod(decimal.c_str(), nullptr);
            if (std::isinf(magnitude)) {
                out.failure = 6;
                return out;
            }
            value = negative ? -magnitude : magnitude;
        }
        // Taken from the compacted text, so spacing before a mark is passed over: in "12 %" the
        // mark is at 3 and the end becomes 4. When nothing is left, the limit makes `at` give 0,
        // which is no mark.
        markAt = k < origin.size() ? origin[k] : limit;
    }

    const unsigned char mark = at(markAt);
    if (mark == '!' || mark == '#' || mark == '%' || mark == '&') {
        // "%" and "&" demand a number written without point or exponent and within 16 or 32 bits:
        // "40000%", "1.%" and "5E0%" all fail with 13. "!" and "#" are accepted on any value.
        if (mark == '%' && !(whole && value >= -32768.0 && value <= 32767.0)) out.failure = 13;
        if (mark == '&' && !(whole && value >= -2147483648.0 && value <= 2147483647.0)) out.failure = 13;
        if (out.failure != 0) return out;
        end = markAt + 1;
    }
    // `next` is the first character behind the spacing, or 0 at the limit. A CR is not skipped
    // here, so it can be the next character itself.
    std::size_t after = end;
    while (after < limit && isSpacing(at(after))) ++after;
    out.value = value;
    out.end = end;
    out.next = at(after);
    return out;
}

// Turns a thrown RunError into a failure number, so that failing inputs are compared like the
// others; any other exception escapes and ends the run.
Outcome scanned(std::string_view text, std::size_t start) {
    Outcome out;
    try {
        const NumberScan scan = scanNumber(text, start);
        out.value = scan.value;
        out.end = scan.end;
        out.next = scan.next;
    } catch (const RunError& error) {
        out.failure = error.number;
    }
    return out;
}

std::string describe(const Outcome& o) {
    char text[128];
    std::snprintf(text, sizeof text, "failure %d value %.17g end %zu next 0x%02X", o.failure, o.value, o.end, o.next);
    return text;
}

bool same(const Outcome& a, const Outcome& b) {
    // Two failures agree when their numbers do. Values are compared by their bytes, because ==
    // would let -0 pass for +0.
    if (a.failure != b.failure) return false;
    if (a.failure != 0) return true;
    return std::memcmp(&a.value, &b.value, sizeof a.value) == 0 && a.end == b.end && a.next == b.next;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes input{data, size};
    // A start of 0 to 7 may lie beyond a short text; both the reference and the checks below then
    // use the text's size instead.
    const std::size_t start = input.byte() % 8;
    const std::string text(input.rest());

    const Outcome got = scanned(text, start);
    const Outcome want = referenceScan(text, start);
    checkThat(same(got, want), "scanNumber differs from the reference reading", [&] {
        return printable(text) + " from " + std::to_string(start) + "\n  got  " + describe(got) + "\n  want " +
               describe(want);
    });
    if (got.failure == 0) {
        check(got.end >= std::min(start, text.size()) && got.end <= text.size(), "end outside the text");
        check(std::isfinite(got.value), "a scan returned a value that is not finite");

        // Rounding to Real fails exactly when the nearest float is an infinity.
        int realFailure = 0;
        Real real = 0;
        try {
            real = toReal(got.value);
        } catch (const RunError& error) {
            realFailure = error.number;
        }
        // A finite double can still round to an infinite float, as 1E39 does; such values must
        // fail with 6 in toReal.
        const float nearest = static_cast<float>(got.value);
        if (std::isinf(nearest))
            checkThat(realFailure == 6, "toReal accepted a value beyond the Real range", [&] { return describe(got); });
        else
            checkThat(realFailure == 0 && std::memcmp(&real, &nearest, sizeof real) == 0,
                      "toReal is not the nearest float", [&] { return describe(got); });
    }

    // Everything from the first NUL on is as good as absent.
    const std::size_t nul = text.find('\0', std::min(start, text.size()));
    if (nul != std::string::npos) {
        // Cutting at the back leaves the indices unchanged, so `end` can be compared directly. The
        // search began at `start`, since a NUL before it plays no part.
        const Outcome cut = scanned(std::string_view(text).substr(0, nul), start);
        checkThat(same(got, cut), "a NUL does not end the text", [&] { return printable(text); });
    }

    // The short form, when it takes the whole text, gives the general scan's double.
    double shortValue = 0;
    if (scanShortNumber(text, shortValue)) {
        // Scanned anew from 0, because the short form has no start offset and `got` may have begun
        // further in.
        const Outcome whole = scanned(text, 0);
        checkThat(whole.failure == 0 && std::memcmp(&shortValue, &whole.value, sizeof shortValue) == 0,
                  "the short form differs from the general scan", [&] { return printable(text); });
    }

    // At the start of a longer text, the short form stops where its
    // characters do, with the double of the text up to there (which
    // scanShortNumber reads when it holds no more than 255 characters).
    double prefixValue = 0;
    const char* const stop = scanShortForm(text.data(), text.data() + text.size(), prefixValue);
    if (stop != nullptr) {
        const std::string_view prefix(text.data(), static_cast<std::size_t>(stop - text.data()));
        double wholeValue = 0;
        // The length test comes first, so a prefix too long for scanShortNumber is passed over
        // without comparing.
        checkThat(prefix.size() > 255 || (scanShortNumber(prefix, wholeValue) &&
                                          std::memcmp(&prefixValue, &wholeValue, sizeof wholeValue) == 0),
                  "the short form at the start of a text differs from it alone", [&] { return printable(text); });
        // One more character must make the short form refuse the text; if it were still accepted,
        // the stop came too early. The first test also keeps the longer view inside the text.
        checkThat(stop == text.data() + text.size() ||
                      !scanShortNumber(std::string_view(text.data(), prefix.size() + 1), wholeValue),
                  "the short form stopped before its characters ended", [&] { return printable(text); });
    }
    return 0;
}
