#include "text/FixedField.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/RunError.h"

namespace vardelm {

namespace {

constexpr int kMaxFieldWidth = 24;
constexpr int kSignificantDigits = 16;

// --- Exact decimal expansion of a binary32 magnitude -----------------------
//
// A finite float is m * 2^e with m below 2^24 and e from -149 to 104. Only
// its first 17 significant digits and whether anything non-zero follows them
// are needed to round it to 16 digits, and both are found exactly.

constexpr int kLeading = kSignificantDigits + 1;

struct LeadingDigits {
    char digit[kLeading];      // zeros where the value has fewer digits
    int point = 0;             // the value is 0.digits x 10^point
    bool restNonZero = false;  // a digit beyond the 17th is not 0
};

// Takes the first 17 of `length` digits in `all`.
void keepLeading(LeadingDigits& lead, const char* all, const int length) {
    const int kept = std::min(length, kLeading);
    std::copy(all, all + kept, lead.digit);
    std::fill(lead.digit + kept, lead.digit + kLeading, '0');
    lead.restNonZero = std::any_of(all + kept, all + length, [](char c) { return c != '0'; });
}

int writeWhole(std::uint64_t number, char* out) {
    char reversed[20];
    int length = 0;
    do {
        reversed[length++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    for (int i = 0; i < length; ++i) out[i] = reversed[length - 1 - i];
    return length;
}

// Most values have e from -60 to 40: a whole number below 2^64, or a whole
// part and a binary fraction whose decimal digits come out one by one
// (fraction * 10 stays below 2^64).
bool leadingDigitsFast(const std::uint32_t m, const int e, LeadingDigits& lead) {
    if (e >= 0) {
        if (e > 40) return false;
        char all[20];
        const int length = writeWhole(std::uint64_t{m} << e, all);
        keepLeading(lead, all, length);
        lead.point = length;
        return true;
    }
    const int q = -e;
    if (q > 60) return false;
    const std::uint64_t mask = (std::uint64_t{1} << q) - 1;
    const std::uint64_t whole = std::uint64_t{m} >> q;
    std::uint64_t fraction = m & mask;
    int count = 0;
    if (whole != 0) {
        count = writeWhole(whole, lead.digit);  // below 2^24: at most 8 digits
        lead.point = count;
    }
    while (count < kLeading && fraction != 0) {
        fraction *= 10;
        const char digit = static_cast<char>('0' + (fraction >> q));
        fraction &= mask;
        if (count == 0 && digit == '0') {
            --lead.point;  // a leading zero after the point
            continue;
        }
        lead.digit[count++] = digit;
    }
    std::fill(lead.digit + count, lead.digit + kLeading, '0');
    lead.restNonZero = fraction != 0;
    return true;
}

// Every other value: for e >= 0 it is the whole number m * 2^e (below
// 2^128); for e < 0 it is m * 5^-e / 10^-e, so its digits are those of the
// whole number m * 5^-e (below 2^371). Both fit in twelve 32-bit limbs, and
// writing that number in decimal gives every digit of the stored value.

struct WholeNumber {
    std::uint32_t limb[12] = {};  // least significant first
    int count = 0;                // limbs in use; the top one is not 0
};

void multiply(WholeNumber& number, const std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < number.count; ++i) {
        const std::uint64_t product = std::uint64_t{number.limb[i]} * factor + carry;
        number.limb[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) number.limb[number.count++] = static_cast<std::uint32_t>(carry);
}

// Divides by 10^9 and returns the remainder.
std::uint32_t divideByBillion(WholeNumber& number) {
    constexpr std::uint64_t kBillion = 1000000000;
    std::uint64_t remainder = 0;
    for (int i = number.count - 1; i >= 0; --i) {
        const std::uint64_t current = (remainder << 32) | number.limb[i];
        number.limb[i] = static_cast<std::uint32_t>(current / kBillion);
        remainder = current % kBillion;
    }
    while (number.count > 0 && number.limb[number.count - 1] == 0) --number.count;
    return static_cast<std::uint32_t>(remainder);
}

// Writes the decimal digits of a non-zero number into `out` (room for 120)
// and returns how many there are.
int writeDigits(WholeNumber number, char* out) {
    std::uint32_t groups[14];  // groups of nine digits, least significant first
    int groupCount = 0;
    while (number.count > 0) groups[groupCount++] = divideByBillion(number);

    int length = writeWhole(groups[groupCount - 1], out);
    for (int g = groupCount - 2; g >= 0; --g) {
        std::uint32_t group = groups[g];
        for (int i = 8; i >= 0; --i) {
            out[length + i] = static_cast<char>('0' + group % 10);
            group /= 10;
        }
        length += 9;
    }
    return length;
}

void leadingDigitsExact(const std::uint32_t m, const int e, LeadingDigits& lead) {
    WholeNumber number;
    if (e >= 0) {
        const std::uint64_t shifted = std::uint64_t{m} << (e % 32);
        number.limb[e / 32] = static_cast<std::uint32_t>(shifted);
        number.limb[e / 32 + 1] = static_cast<std::uint32_t>(shifted >> 32);
        number.count = e / 32 + (number.limb[e / 32 + 1] != 0 ? 2 : 1);
    } else {
        number.limb[0] = m;
        number.count = 1;
        int fives = -e;
        for (; fives >= 13; fives -= 13) multiply(number, 1220703125u);  // 5^13
        std::uint32_t rest = 1;
        for (; fives > 0; --fives) rest *= 5;
        multiply(number, rest);
    }
    char all[120];
    const int length = writeDigits(number, all);
    keepLeading(lead, all, length);
    lead.point = length + (e < 0 ? e : 0);
}

// --- Digit strings -----------------------------------------------------------

// A magnitude 0.D x 10^K held as its digit string; count 0 stands for zero.
struct Digits {
    char digit[kSignificantDigits + 1];
    int count = 0;
    int point = 0;
};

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
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digit[i] == '9') d.digit[i--] = '0';
        if (i >= 0) {
            ++d.digit[i];
        } else {
            // Carry out of the first digit (or one unit of a place that held
            // no digit yet): the magnitude becomes 1 at one place further left.
            d.digit[0] = '1';
            d.count = 1;
            ++d.point;
        }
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

// The common case without the 16-digit form: a value that fits the field,
// with at most 6 places after the point and 2^-37 <= |value| < 2^40, returns
// its length; anything else returns 0. |value| x 10^F is then an exact binary
// number t = m x 10^F / 2^q below 2^64, and the field shows floor(t) or one
// unit more, as the 16-digit form rounded half up at the F-th place would:
// that form lies within half a unit of its 16th digit of |value|, which is
// below m x 10^F x 10^-15 / 2^(q+1) < 0.01 / 2^q units of the F-th place,
// while t is either exactly a half (then it is the 16-digit form itself, and
// rounds up) or at least 1 / 2^q away from one. So both fall on the same side.
int writeFieldShort(const int p, const int f, const Real value, char* out) {
    static constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (f > 6) return 0;
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t exponentBits = (bits >> 23) & 0xFF;
    if (exponentBits == 0 || exponentBits == 0xFF) return 0;  // zero, subnormal, not finite
    const int e = static_cast<int>(exponentBits) - 150;
    if (e < -60 || e > 16) return 0;
    const bool negative = (bits >> 31) != 0;
    const std::uint64_t scaled = std::uint64_t{(bits & 0x7FFFFF) | 0x800000} * kPowers[f];  // below 2^44
    std::uint64_t shown;
    if (e >= 0) {
        shown = scaled << e;  // below 2^60
    } else {
        const int q = -e;
        const std::uint64_t fraction = scaled & ((std::uint64_t{1} << q) - 1);
        shown = scaled >> q;
        if (fraction >= std::uint64_t{1} << (q - 1)) ++shown;
    }
    // A division by a constant is a multiplication; the pictures of the
    // result files have 3 places.
    const std::uint64_t power = kPowers[f];
    const std::uint64_t whole = f == 3 ? shown / 1000 : shown / power;
    char wholeDigits[20];
    const int integerDigits = whole == 0 ? 0 : writeWhole(whole, wholeDigits);
    const int needed = integerDigits + (negative ? 1 : 0);
    if (needed > p) return 0;

    int length = 0;
    const int free = p - needed;
    const bool leadingZero = integerDigits == 0 && free >= 1;
    const int blanks = free - (leadingZero ? 1 : 0);
    for (int i = 0; i < blanks; ++i) out[length++] = ' ';
    if (negative) out[length++] = '-';
    if (leadingZero) out[length++] = '0';
    for (int i = 0; i < integerDigits; ++i) out[length++] = wholeDigits[i];
    out[length++] = '.';
    std::uint64_t places = shown - whole * power;
    for (int j = f - 1; j >= 0; --j) {
        out[length + j] = static_cast<char>('0' + places % 10);
        places /= 10;
    }
    return length + f;
}

// Writes the field text of `value` to `out` (room for 64) and returns its length.
int writeField(const int p, const int f, const Real value, char* out) {
    if (const int length = writeFieldShort(p, f, value, out); length > 0) return length;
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

    const std::uint32_t m = exponentBits == 0 ? fraction : (fraction | 0x800000);
    const int e = exponentBits == 0 ? -149 : static_cast<int>(exponentBits) - 150;
    LeadingDigits lead;
    if (!leadingDigitsFast(m, e, lead)) leadingDigitsExact(m, e, lead);

    // Round to nearest at the 16th digit; an exact tie goes to the even digit.
    std::copy(lead.digit, lead.digit + kSignificantDigits, form.digits);
    form.pointPosition = lead.point;
    int count = kSignificantDigits;
    const char decider = lead.digit[kSignificantDigits];
    const bool lastOdd = ((form.digits[kSignificantDigits - 1] - '0') & 1) != 0;
    if (decider > '5' || (decider == '5' && (lead.restNonZero || lastOdd))) {
        int i = kSignificantDigits - 1;
        while (i >= 0 && form.digits[i] == '9') form.digits[i--] = '0';
        if (i >= 0) {
            ++form.digits[i];
        } else {
            form.digits[0] = '1';
            count = 1;
            ++form.pointPosition;
        }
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
    return field;
}

std::string formatValue(const FixedField& field, const Real value) {
    if (!field.valid) fail(5);
    char text[64];
    const int length = writeField(field.digitsBefore, field.digitsAfter, value, text);
    // Short literals: the whole text is put together first, and the string
    // made once (without a heap block for the pictures of the result files).
    constexpr std::size_t kShortLiterals = 32;
    if (field.before.size() + field.after.size() <= kShortLiterals) {
        char whole[64 + kShortLiterals];
        char* end = std::copy(field.before.begin(), field.before.end(), whole);
        end = std::copy(text, text + length, end);
        end = std::copy(field.after.begin(), field.after.end(), end);
        return std::string(whole, end);
    }
    std::string result;
    result.reserve(field.before.size() + static_cast<std::size_t>(length) + field.after.size());
    result += field.before;
    result.append(text, static_cast<std::size_t>(length));
    result += field.after;
    return result;
}

}  // namespace vardelm
