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

void appendDigits(std::string& text, const char* digits, const int count) {
    text.append(digits, static_cast<std::size_t>(count));
}

}  // namespace

std::string freeLayout(const Real value) {
    if (value == 0) return " 0";
    std::string text(1, value < 0 ? '-' : ' ');

    // A whole number of at most seven digits is written as its digits in
    // either form of the rules, with nothing to round: the common case of
    // counts and simulation numbers, without the exact expansion.
    const Real magnitude = std::fabs(value);
    if (magnitude < 1e7f && std::trunc(magnitude) == magnitude) {
        char digits[8];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long>(magnitude)).ptr;
        text.append(digits, end);
        return text;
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
                appendDigits(text, digits, k);
                text.append(static_cast<std::size_t>(p), '0');
            } else {
                appendDigits(text, digits, k + p);
                text += '.';
                appendDigits(text, digits + k + p, -p);
            }
        } else {
            text += '.';
            text.append(static_cast<std::size_t>(-(k + p)), '0');
            appendDigits(text, digits, k);
        }
        return text;
    }

    text += digits[0];
    if (k > 1) {
        text += '.';
        appendDigits(text, digits + 1, k - 1);
    }
    const int exponent = leading.exponent;
    text += 'E';
    text += exponent < 0 ? '-' : '+';
    const int size = std::abs(exponent);
    text += static_cast<char>('0' + size / 10);
    text += static_cast<char>('0' + size % 10);
    return text;
}

}  // namespace vardelm
