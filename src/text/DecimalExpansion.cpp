#include "text/DecimalExpansion.h"

#include <algorithm>
#include <bit>

namespace vardelm {

namespace {

// A finite float is m * 2^e with m below 2^24 and e from -149 to 104. Only
// its first 17 significant digits and whether anything non-zero follows them
// are needed to round it to 16 digits, and both are found exactly.

// Takes the first 17 of `length` digits in `all`.
void keepLeading(LeadingDigits& lead, const char* all, const int length) {
    const int kept = std::min(length, kLeadingDigits);
    std::copy(all, all + kept, lead.digit);
    std::fill(lead.digit + kept, lead.digit + kLeadingDigits, '0');
    lead.restNonZero = std::any_of(all + kept, all + length, [](char c) { return c != '0'; });
}

}  // namespace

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

namespace {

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
    while (count < kLeadingDigits && fraction != 0) {
        fraction *= 10;
        const char digit = static_cast<char>('0' + (fraction >> q));
        fraction &= mask;
        if (count == 0 && digit == '0') {
            --lead.point;  // a leading zero after the point
            continue;
        }
        lead.digit[count++] = digit;
    }
    std::fill(lead.digit + count, lead.digit + kLeadingDigits, '0');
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

}  // namespace

LeadingDigits leadingDigitsOf(const Real value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t exponentBits = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    const std::uint32_t m = exponentBits == 0 ? fraction : (fraction | 0x800000);
    const int e = exponentBits == 0 ? -149 : static_cast<int>(exponentBits) - 150;
    LeadingDigits lead;
    if (!leadingDigitsFast(m, e, lead)) leadingDigitsExact(m, e, lead);
    return lead;
}

}  // namespace vardelm
