#include "text/FreeLayout.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "text/DecimalExpansion.h"

namespace vardelm {

namespace {

constexpr int kSignificantDigits = 7;

// The first eight significant digits of a magnitude, cut off (not rounded),
// and the power of ten of the first one.
struct FirstDigits {
    char digits[kSignificantDigits + 1];
    int exponent;
};

FirstDigits firstDigits(const Real magnitude) {
    const LeadingDigits lead = leadingDigitsOf(magnitude);
    FirstDigits first{};
    for (int i = 0; i <= kSignificantDigits; ++i) first.digits[i] = lead.digit[i];
    first.exponent = lead.point - 1;
    return first;
}

char* copyDigits(const char* digits, const int count, char* out) {
    for (int i = 0; i < count; ++i) *out++ = digits[i];
    return out;
}

char* repeatZeros(const int count, char* out) {
    for (int i = 0; i < count; ++i) *out++ = '0';
    return out;
}

}  // namespace

std::size_t writeFreeLayout(const Real value, char* const out) {
    char* end = out;
    *end++ = value < 0 ? '-' : ' ';
    if (value == 0) {
        *end++ = '0';
        return 2;
    }

    // A whole number of at most seven digits is written as its digits in
    // either form of the rules, with nothing to round: the common case of
    // counts and simulation numbers, without the exact expansion.
    const Real magnitude = std::fabs(value);
    if (magnitude < 1e7f && std::trunc(magnitude) == magnitude) {
        end = std::to_chars(end, out + kFreeLayoutRoom, static_cast<long>(magnitude)).ptr;
        return static_cast<std::size_t>(end - out);
    }

    FirstDigits leading = firstDigits(magnitude);
    char* const digits = leading.digits;
    // An eighth digit of 5 or more raises the seventh, halves included.
    if (digits[kSignificantDigits] >= '5') {
        int i = kSignificantDigits - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++leading.exponent;
        }
    }
    int k = kSignificantDigits;
    while (k > 1 && digits[k - 1] == '0') --k;
    // The magnitude is now the integer d1..dk times 10^p.
    const int p = leading.exponent - (k - 1);

    if (std::abs(p) <= kSignificantDigits && k + p <= kSignificantDigits) {
        if (k + p >= 1) {
            if (p >= 0) {
                end = copyDigits(digits, k, end);
                end = repeatZeros(p, end);
            } else {
                end = copyDigits(digits, k + p, end);
                *end++ = '.';
                end = copyDigits(digits + k + p, -p, end);
            }
        } else {
            *end++ = '.';
            end = repeatZeros(-(k + p), end);
            end = copyDigits(digits, k, end);
        }
        return static_cast<std::size_t>(end - out);
    }

    *end++ = digits[0];
    if (k > 1) {
        *end++ = '.';
        end = copyDigits(digits + 1, k - 1, end);
    }
    const int exponent = leading.exponent;
    *end++ = 'E';
    *end++ = exponent < 0 ? '-' : '+';
    const int size = std::abs(exponent);
    *end++ = static_cast<char>('0' + size / 10);
    *end++ = static_cast<char>('0' + size % 10);
    return static_cast<std::size_t>(end - out);
}

std::string freeLayout(const Real value) {
    char text[kFreeLayoutRoom];
    return std::string(text, writeFreeLayout(value, text));
}

}  // namespace vardelm
