#include "text/NumberSyntax.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "core/RunError.h"

namespace vardelm {

namespace {

// Only this many characters of a number, counted from its first character,
// are looked at; the rest of the text is as good as absent.
constexpr std::size_t kScanLimit = 255;

// Decimal mantissa digits beyond this count are dropped, not rounded.
constexpr int kMantissaDigits = 18;

constexpr int kExponentCap = 32767;

// Every power of ten outside this range gives infinity or zero for any
// mantissa of at most 18 digits, so limiting it first keeps the decimal text
// handed to the conversion short without changing its result.
constexpr int kLowestPower = -346;
constexpr int kHighestPower = 314;

// Reads the visible part of the text: a position at the scan limit, or a NUL
// (which ends the text), reads as 0. Letters are read as capitals. Every scan
// below stops at a 0, so no character after a NUL is ever looked at.
struct Cursor {
    const char* text;
    std::size_t limit;
    std::size_t position;

    unsigned char raw() const { return position < limit ? static_cast<unsigned char>(text[position]) : 0; }
    unsigned char peek() const {
        const unsigned char c = raw();
        return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
    }
    void skipAll(const bool alsoCarriageReturn) {
        for (;;) {
            const unsigned char c = raw();
            if (c == ' ' || c == '\t' || c == '\n' || (alsoCarriageReturn && c == '\r'))
                ++position;
            else
                return;
        }
    }
    // Inside a decimal number blanks, tabs, LFs and CRs mean nothing.
    unsigned char peekDecimal() {
        skipAll(true);
        return peek();
    }
};

bool isDigit(const unsigned char c) { return c >= '0' && c <= '9'; }

// The double nearest to mantissa x 10^power, ties to even.
double scaleDecimal(const std::uint64_t mantissa, const int power) {
    // Both factors are exact doubles here, so one IEEE operation rounds the
    // exact product or quotient correctly. This covers nearly every number
    // of the input files without going through text.
    static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
#if FLT_EVAL_METHOD == 0
    if (mantissa <= (std::uint64_t{1} << 53) && power >= -22 && power <= 22) {
        const double exact = static_cast<double>(mantissa);
        return power < 0 ? exact / kExactPowers[-power] : exact * kExactPowers[power];
    }
#endif
    // from_chars rounds decimal text correctly and ignores the locale. It
    // reports a result too large or too small for a double as out of range;
    // the mantissa is not zero here, so a positive power means infinity and a
    // negative one means zero.
    char text[32];  // at most 18 digits, "e", a sign and 3 digits
    char* cursor = text;
    char reversed[20];
    int count = 0;
    for (std::uint64_t rest = mantissa; rest != 0; rest /= 10) reversed[count++] = static_cast<char>('0' + rest % 10);
    while (count > 0) *cursor++ = reversed[--count];
    *cursor++ = 'e';
    if (power < 0) *cursor++ = '-';
    for (int rest = power < 0 ? -power : power; rest != 0 || count == 0; rest /= 10)
        reversed[count++] = static_cast<char>('0' + rest % 10);
    while (count > 0) *cursor++ = reversed[--count];
    double value = 0;
    if (std::from_chars(text, cursor, value).ec == std::errc::result_out_of_range) return power > 0 ? HUGE_VAL : 0.0;
    return value;
}

// A result of 0 to 65535 is read as a signed 16-bit number unless the "&"
// mark follows; anything else as a signed 32-bit number.
double baseFormValue(const std::int64_t result, const bool longMark) {
    if (!longMark && result >= 0 && result <= 0xFFFF)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(result));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
}

// "&H" (base 16), "&O" or a bare "&" (base 8): a sign and digits of the base
// with nothing ignored between them. The position stands on the "&".
// Digits beyond 32 bits, or a magnitude beyond 2^31 after a "-", have no
// meaningful signed reading; rather than wrap silently to a value the user
// never typed, they fail with 6 "Overflow", as a decimal beyond range does.
double scanBaseForm(Cursor& cursor) {
    ++cursor.position;
    unsigned base = 8;
    if (cursor.peek() == 'H') {
        base = 16;
        ++cursor.position;
    } else if (cursor.peek() == 'O') {
        ++cursor.position;
    }
    bool negative = false;
    if (cursor.peek() == '+' || cursor.peek() == '-') {
        negative = cursor.peek() == '-';
        ++cursor.position;
    }
    std::uint64_t magnitude = 0;
    for (;;) {
        const unsigned char c = cursor.peek();
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10u;
        else
            break;
        if (digit >= base) break;
        magnitude = magnitude * base + digit;
        if (magnitude > 0xFFFFFFFFu) fail(6);
        ++cursor.position;
    }
    if (negative && magnitude > 0x80000000u) fail(6);
    const auto result = static_cast<std::int64_t>(magnitude);
    return baseFormValue(negative ? -result : result, cursor.peek() == '&');
}

struct DecimalForm {
    double value;
    bool whole;  // neither a point nor an exponent letter
};

// Sign, mantissa, exponent and value of a decimal number. On return the
// cursor stands on the character that ended it (ignored characters skipped),
// and `end` just after its last character that was not ignored.
DecimalForm scanDecimal(Cursor& cursor, std::size_t& end) {
    const auto consume = [&] { end = ++cursor.position; };

    unsigned char c = cursor.peekDecimal();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        consume();
        c = cursor.peekDecimal();
    }

    std::uint64_t mantissa = 0;
    int usedDigits = 0;
    int power = 0;
    bool point = false;
    // The hot loop of the file reader: digits are taken straight from the
    // text, and only a character that is no digit goes through peekDecimal.
    for (;;) {
        if (isDigit(c)) {
            if (usedDigits < kMantissaDigits) {
                if (c != '0' || usedDigits > 0) {
                    mantissa = mantissa * 10 + (c - '0');
                    ++usedDigits;
                }
                if (point) --power;
            } else if (!point) {
                ++power;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        consume();
        c = cursor.raw();
        if (!isDigit(c)) c = cursor.peekDecimal();
    }

    bool exponentLetter = false;
    int exponent = 0;
    if (c == 'E' || c == 'D') {
        exponentLetter = true;
        consume();
        c = cursor.peekDecimal();
        bool negativeExponent = false;
        if (c == '+' || c == '-') {
            negativeExponent = c == '-';
            consume();
            c = cursor.peekDecimal();
        }
        for (; isDigit(c); c = cursor.peekDecimal()) {
            exponent = std::min(kExponentCap, exponent * 10 + (c - '0'));
            consume();
        }
        if (negativeExponent) exponent = -exponent;
    }

    const bool whole = !point && !exponentLetter;
    if (mantissa == 0) return {0.0, whole};
    const int scale = std::clamp(power + exponent, kLowestPower, kHighestPower);
    const double magnitude = scaleDecimal(mantissa, scale);
    if (std::isinf(magnitude)) fail(6);
    return {negative ? -magnitude : magnitude, whole};
}

// The "%" and "&" marks claim a whole number of 16 or 32 bits.
void checkTypeMark(const unsigned char mark, const double value, const bool whole) {
    if (mark == '%' && !(whole && value >= -32768.0 && value <= 32767.0)) fail(13);
    if (mark == '&' && !(whole && value >= -2147483648.0 && value <= 2147483647.0)) fail(13);
}

}  // namespace

NumberScan scanNumber(const std::string_view text, const std::size_t start) {
    Cursor cursor{text.data(), text.size(), std::min(start, text.size())};
    cursor.skipAll(false);
    cursor.limit = std::min(text.size(), cursor.position + kScanLimit);

    double value;
    bool whole;
    std::size_t end = cursor.position;
    if (cursor.peek() == '&') {
        value = scanBaseForm(cursor);
        whole = true;
        end = cursor.position;
    } else {
        const DecimalForm decimal = scanDecimal(cursor, end);
        value = decimal.value;
        whole = decimal.whole;
    }

    const unsigned char mark = cursor.peek();
    if (mark == '!' || mark == '#' || mark == '%' || mark == '&') {
        checkTypeMark(mark, value, whole);
        end = ++cursor.position;
    }

    cursor.position = end;
    cursor.skipAll(false);
    return {value, end, cursor.raw()};
}

bool scanShortNumber(const std::string_view text, double& value) {
    // The general scan looks at no more than this many characters.
    if (text.size() > kScanLimit) return false;
    const char* const end = text.data() + text.size();
    return scanShortForm(text.data(), end, value) == end;
}

DecimalReading readDecimal(const std::string_view text, double& value) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    const char* const magnitudeText = p;
    // The fields of a data file are nearly all numbers that from_chars takes
    // whole. From a digit or a point on, its grammar is this one, so what it
    // takes whole is a number here too, and its nearest double the same; the
    // rest is read below, which also tells what is wrong.
    if (p != end && (isDigit(static_cast<unsigned char>(*p)) || *p == '.')) {
        double magnitude = 0;
        const auto [stop, error] = std::from_chars(magnitudeText, end, magnitude);
        if (error == std::errc() && stop == end && (magnitude == 0 || magnitude >= DBL_MIN)) {
            value = *begin == '-' ? -magnitude : magnitude;
            return DecimalReading::number;
        }
    }
    // Where the first digit that is not 0 stands, to tell a number too large
    // from one too small: its decimal exponent is wholeDigits - 1 - that
    // position, counted over the digits before and after the point alike.
    long wholeDigits = 0;
    long digits = 0;
    long firstNonZero = -1;
    bool point = false;
    for (; p != end; ++p) {
        if (isDigit(static_cast<unsigned char>(*p))) {
            if (*p != '0' && firstNonZero < 0) firstNonZero = digits;
            ++digits;
            if (!point) ++wholeDigits;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return DecimalReading::noNumber;
    const bool nonZero = firstNonZero >= 0;
    const long leading = wholeDigits - 1 - firstNonZero;
    const char* const mantissaEnd = p;
    long exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        const char* const exponentDigits = p;
        for (; p != end && isDigit(static_cast<unsigned char>(*p)); ++p)
            exponent = std::min(100000L, exponent * 10 + (*p - '0'));
        if (p == exponentDigits) return DecimalReading::noNumber;
        if (negative) exponent = -exponent;
    }
    if (p != end) return DecimalReading::noNumber;
    if (!nonZero) {
        value = *begin == '-' ? -0.0 : 0.0;
        return DecimalReading::number;
    }
    // The short form without an exponent is the common case of data files;
    // beyond 15 significant digits it is not tried, as it would not take
    // them (where it does, it gives the nearest double too).
    double magnitude = 0;
    if (mantissaEnd != end || digits - firstNonZero > 15 || scanShortForm(magnitudeText, end, magnitude) != end) {
        const auto [stop, error] = std::from_chars(magnitudeText, end, magnitude);
        if (error == std::errc::result_out_of_range)
            return leading + exponent > 0 ? DecimalReading::tooLarge : DecimalReading::tooSmall;
        if (error != std::errc() || stop != end) return DecimalReading::noNumber;
    }
    if (std::isinf(magnitude)) return DecimalReading::tooLarge;
    if (magnitude < DBL_MIN) return DecimalReading::tooSmall;
    value = *begin == '-' ? -magnitude : magnitude;
    return DecimalReading::number;
}

}  // namespace vardelm
