#include "text/FixedField.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/RunError.h"
#include "text/DecimalExpansion.h"

namespace vardelm {

namespace {

constexpr int kMaxFieldWidth = 24;
constexpr int kSignificantDigits = 16;

// --- Digit strings -----------------------------------------------------------

// A magnitude 0.D x 10^K held as its digit string; count 0 stands for zero.
struct Digits {
    char digit[kSignificantDigits + 1];
    int count = 0;
    int point = 0;
};

// Adds one unit in the last of the first `count` digits, carrying leftwards;
// false when the carry runs out of the first digit (all of them are then 0).
bool addUnitInLastDigit(char* digits, const int count) {
    int i = count - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) return false;
    ++digits[i];
    return true;
}

void dropTrailingZeros(Digits& d) {
    while (d.count > 0 && d.digit[d.count - 1] == '0') --d.count;
}

// Keeps the first `keep` digits, raising them by one unit of the last kept
// place when the digit after them is 5 or more (half up, on the decimal
// digits). keep may be 0 (the first digit decides between one unit and zero)
// or negative (the deciding digit is a leading 0: the result is zero).
void roundToDigits(Digits& d, const int keep) {
    if (d.count <= keep) return;
    if (keep < 0) {
        d.count = 0;
        return;
    }
    const bool up = d.digit[keep] >= '5';
    d.count = keep;
    if (up && !addUnitInLastDigit(d.digit, keep)) {
        // Carry out of the first digit (or one unit of a place that held
        // no digit yet): the magnitude becomes 1 at one place further left.
        d.digit[0] = '1';
        d.count = 1;
        ++d.point;
    }
    dropTrailingZeros(d);
}

char digitAt(const Digits& d, const int index) { return index >= 0 && index < d.count ? d.digit[index] : '0'; }

Digits digitsOf(const DecimalForm& form) {
    Digits d;
    if (form.digitCount == 1 && form.digits[0] == '0') return d;  // zero
    std::copy(form.digits, form.digits + form.digitCount, d.digit);
    d.count = form.digitCount;
    d.point = form.pointPosition;
    return d;
}

// --- Field text ---------------------------------------------------------------

// "00" to "99", two characters each.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The common case without the 16-digit form: a value that fits the field,
// with F <= 6 places after the point and 2^-37 <= |value| < 2^40 or zero,
// returns its length; anything else returns 0. |value| x 10^F is then an
// exact binary number t = m x 10^F / 2^q below 2^64, and the field shows
// floor(t) or one unit more, as the 16-digit form rounded half up at the F-th
// place would: that form lies within half a unit of its 16th digit of
// |value|, which is below m x 10^F x 10^-15 / 2^(q+1) < 0.01 / 2^q units of
// the F-th place, while t is either exactly a half (then it is the 16-digit
// form itself, and rounds up) or at least 1 / 2^q away from one. So both fall
// on the same side. Zero of either sign is shown as 0, without a sign, as its
// 16-digit form is.
//
// A value that fits takes exactly P + 1 + F characters, so the text is
// written from its right end: the places, the point, the whole digits, the
// sign, over blanks. Running out of positions means that it does not fit.
template <int F>
int writeFieldShort(const int p, const Real value, char* out) {
    constexpr std::uint64_t kScale = [] {
        std::uint64_t power = 1;
        for (int i = 0; i < F; ++i) power *= 10;
        return power;
    }();
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t exponentBits = (bits >> 23) & 0xFF;
    bool negative = (bits >> 31) != 0;
    std::uint64_t shown;
    if ((bits << 1) == 0) {
        shown = 0;
        negative = false;
    } else {
        const int e = static_cast<int>(exponentBits) - 150;
        if (exponentBits == 0 || e < -60 || e > 16) return 0;  // subnormal, out of range or not finite
        const std::uint64_t scaled = std::uint64_t{(bits & 0x7FFFFF) | 0x800000} * kScale;  // below 2^44
        if (e >= 0) {
            shown = scaled << e;  // below 2^60
        } else {
            // floor(t + 1/2): floor(t), or one more exactly when the fraction
            // is a half or more, with nothing to branch on. The sum stays
            // below 2^60.
            const int q = -e;
            shown = (scaled + (std::uint64_t{1} << (q - 1))) >> q;
        }
    }

    // Blanks first, over the widest field there is; the text then goes over them.
    std::memset(out, ' ', kMaxFieldWidth);
    const int width = p + 1 + F;
    char* next = out + width;
    for (int j = 0; j + 2 <= F; j += 2) {
        next -= 2;
        std::memcpy(next, kDigitPairs + 2 * (shown % 100), 2);
        shown /= 100;
    }
    if constexpr (F % 2 == 1) {
        *--next = static_cast<char>('0' + shown % 10);
        shown /= 10;
    }
    *--next = '.';
    int left = p;  // positions before the point still blank
    if (shown == 0) {
        // No whole digit: a 0 stands before the point when the sign leaves room for it.
        if (left > (negative ? 1 : 0)) {
            *--next = '0';
            --left;
        }
    } else {
        for (; shown >= 100; shown /= 100, left -= 2) {
            if (left < 2) return 0;
            next -= 2;
            std::memcpy(next, kDigitPairs + 2 * (shown % 100), 2);
        }
        if (shown >= 10) {
            if (left < 2) return 0;
            next -= 2;
            std::memcpy(next, kDigitPairs + 2 * shown, 2);
            left -= 2;
        } else {
            if (left < 1) return 0;
            *--next = static_cast<char>('0' + shown);
            --left;
        }
    }
    if (negative) {
        if (left == 0) return 0;
        *--next = '-';
    }
    return width;
}

int writeFieldShort(const int p, const int f, const Real value, char* out) {
    switch (f) {
        case 0: return writeFieldShort<0>(p, value, out);
        case 1: return writeFieldShort<1>(p, value, out);
        case 2: return writeFieldShort<2>(p, value, out);
        case 3: return writeFieldShort<3>(p, value, out);
        case 4: return writeFieldShort<4>(p, value, out);
        case 5: return writeFieldShort<5>(p, value, out);
        case 6: return writeFieldShort<6>(p, value, out);
        default: return 0;
    }
}

// Every other value, through its 16-digit form: writes the field text to
// `out` (room for kFieldTextRoom) and returns its length. Kept out of line,
// so that the common path stays small.
[[gnu::noinline]] int writeFieldFromDecimalForm(const int p, const int f, const Real value, char* out) {
    const DecimalForm form = decimalFormOf(value);
    const bool negative = form.negative;

    Digits shown = digitsOf(form);
    roundToDigits(shown, shown.point + f);

    const int integerDigits = shown.count > 0 && shown.point > 0 ? shown.point : 0;
    const int needed = integerDigits + (negative ? 1 : 0);
    int length = 0;

    if (needed <= p || needed - p <= 4) {
        if (needed <= p) {
            const int free = p - needed;
            const bool leadingZero = integerDigits == 0 && free >= 1;
            const int blanks = free - (leadingZero ? 1 : 0);
            for (int i = 0; i < blanks; ++i) out[length++] = ' ';
            if (negative) out[length++] = '-';
            if (leadingZero) out[length++] = '0';
        } else {
            out[length++] = '%';
            if (negative) out[length++] = '-';
        }
        for (int i = 0; i < integerDigits; ++i) out[length++] = digitAt(shown, i);
        out[length++] = '.';
        for (int j = 0; j < f; ++j) out[length++] = digitAt(shown, shown.point + j);
        return length;
    }

    // Exponent form, rounded again from the 16-digit form, not from `shown`.
    // A field with fewer than two places before the point has no room for
    // P - 1 mantissa digits; it keeps what it has, and at least one digit.
    int m = std::max(p - 1, 0);
    if (m + f == 0) m = 1;
    Digits mantissa = digitsOf(form);
    roundToDigits(mantissa, m + f);
    const int exponent = mantissa.point - m;

    out[length++] = '%';
    out[length++] = negative ? '-' : ' ';
    for (int i = 0; i < m; ++i) out[length++] = digitAt(mantissa, i);
    out[length++] = '.';
    for (int j = 0; j < f; ++j) out[length++] = digitAt(mantissa, m + j);
    out[length++] = 'E';
    out[length++] = exponent < 0 ? '-' : '+';
    const int size = exponent < 0 ? -exponent : exponent;
    if (size >= 100) out[length++] = static_cast<char>('0' + size / 100);
    out[length++] = static_cast<char>('0' + size / 10 % 10);
    out[length++] = static_cast<char>('0' + size % 10);
    return length;
}

}  // namespace

DecimalForm decimalFormOf(const Real value) {
    DecimalForm form;
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t exponentBits = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (exponentBits == 0 && fraction == 0) return form;  // +0 and -0 alike
    // The arithmetic ends the run before an infinity or a NaN is stored; one
    // that slipped through is still no number to write.
    if (exponentBits == 0xFF) fail(6);
    form.negative = (bits >> 31) != 0;

    const LeadingDigits lead = leadingDigitsOf(value);

    // Round to nearest at the 16th digit; an exact tie goes to the even digit.
    std::copy(lead.digit, lead.digit + kSignificantDigits, form.digits);
    form.pointPosition = lead.point;
    int count = kSignificantDigits;
    const char decider = lead.digit[kSignificantDigits];
    const bool lastOdd = ((form.digits[kSignificantDigits - 1] - '0') & 1) != 0;
    if ((decider > '5' || (decider == '5' && (lead.restNonZero || lastOdd))) &&
        !addUnitInLastDigit(form.digits, kSignificantDigits)) {
        form.digits[0] = '1';
        count = 1;
        ++form.pointPosition;
    }
    while (count > 1 && form.digits[count - 1] == '0') --count;
    form.digitCount = count;
    return form;
}

FixedField makeFixedField(const std::string_view picture) {
    FixedField field;
    std::size_t start = 0;
    while (start < picture.size() && picture[start] != '#' &&
           !(picture[start] == '.' && start + 1 < picture.size() && picture[start + 1] == '#'))
        ++start;
    field.before = std::string(picture.substr(0, start));
    if (start == picture.size()) {
        field.after.clear();
        return field;  // no field: invalid
    }

    std::size_t i = start;
    while (i < picture.size() && picture[i] == '#') ++i;
    const std::size_t point = i;
    if (point == picture.size() || picture[point] != '.') return field;  // "#" run without a point
    i = point + 1;
    while (i < picture.size() && picture[i] == '#') ++i;
    field.digitsBefore = static_cast<int>(point - start);
    field.digitsAfter = static_cast<int>(i - point - 1);
    field.after = std::string(picture.substr(i));
    field.valid = field.digitsBefore + 1 + field.digitsAfter <= kMaxFieldWidth;
    if (field.valid) field.words = fieldWordsFor(field.before, field.digitsBefore, field.digitsAfter, field.after);
    return field;
}

std::size_t formatValueByDigits(const FixedField& field, const Real value, char* const out) {
    if (!field.valid) fail(5);
    // The literals of the pictures in use are a character or two: copied one by one.
    char* end = out;
    for (const char c : field.before) *end++ = c;
    const int p = field.digitsBefore;
    const int f = field.digitsAfter;
    int length = writeFieldShort(p, f, value, end);
    if (length == 0) length = writeFieldFromDecimalForm(p, f, value, end);
    end += length;
    for (const char c : field.after) *end++ = c;
    return static_cast<std::size_t>(end - out);
}

std::string formatValue(const FixedField& field, const Real value) {
    std::string text(formattedRoom(field), ' ');
    text.resize(formatValueInto(field, value, text.data()));
    return text;
}

}  // namespace vardelm
