// Independent reference forms of a Real, for checking FixedField and the free
// layout against something that shares no code with them.
//
// The digits come from glibc's printf: it prints the exact decimal expansion
// of a double when asked for enough digits, and a float's expansion has at
// most 112 significant digits, so "%.119e" holds all of them. Every rounding
// after that is done here on decimal strings, in fixed-point form (integer
// part and fraction part), which is a different route from the digit-string
// arithmetic of the code under test.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace reference {

// |value| = 0.digits x 10^point; digits start with a non-zero digit and have
// no trailing zeros. Zero is digits "0", point 0.
struct Decimal {
    std::string digits = "0";
    int point = 0;
};

inline bool isZero(const Decimal& d) { return d.digits == "0"; }

inline Decimal exactDigits(const float magnitude) {
    Decimal d;
    if (magnitude == 0) return d;
    char text[160];
    std::snprintf(text, sizeof text, "%.119e", static_cast<double>(magnitude < 0 ? -magnitude : magnitude));
    d.digits.assign(1, text[0]);
    const char* p = text + 2;
    while (*p != 'e') d.digits += *p++;
    d.point = std::atoi(p + 1) + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.size() > 112) std::abort();  // not exact: the premise above is wrong
    return d;
}

// Adds one to a string of decimal digits; true when it grew by a digit.
inline bool increment(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

inline void dropTrailingZeros(Decimal& d) {
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

// Nearest with `count` significant digits, an exact tie going to the even digit.
inline Decimal nearestSignificant(Decimal d, const std::size_t count) {
    if (isZero(d) || d.digits.size() <= count) return d;
    std::string head = d.digits.substr(0, count);
    const char decider = d.digits[count];
    const bool restNonZero = d.digits.find_first_not_of('0', count + 1) != std::string::npos;
    const bool odd = ((head.back() - '0') % 2) == 1;
    if (decider > '5' || (decider == '5' && (restNonZero || odd))) {
        if (increment(head)) {
            head.pop_back();
            ++d.point;
        }
    }
    d.digits = head;
    dropTrailingZeros(d);
    return d;
}

// Half up with `count` significant digits (the next digit alone decides).
inline Decimal halfUpSignificant(Decimal d, const std::size_t count) {
    if (isZero(d) || d.digits.size() <= count) return d;
    std::string head = d.digits.substr(0, count);
    if (d.digits[count] >= '5' && increment(head)) {
        head.pop_back();
        ++d.point;
    }
    d.digits = head;
    dropTrailingZeros(d);
    return d;
}

// The magnitude as a whole part and exactly `places` fraction digits,
// rounded half up at that place. The whole part has no leading zeros and is
// empty for a magnitude below 1.
struct FixedPoint {
    std::string whole;
    std::string fraction;
};

inline FixedPoint fixedPointHalfUp(const Decimal& d, const int places) {
    std::string whole;
    std::string fraction;
    if (!isZero(d)) {
        if (d.point > 0) {
            const auto wholeLength = static_cast<std::size_t>(d.point);
            whole = d.digits.substr(0, std::min(wholeLength, d.digits.size()));
            whole.append(wholeLength - whole.size(), '0');
            if (d.digits.size() > wholeLength) fraction = d.digits.substr(wholeLength);
        } else {
            fraction = std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
        }
    }
    const auto kept = static_cast<std::size_t>(places);
    const bool up = fraction.size() > kept && fraction[kept] >= '5';
    fraction.resize(kept, '0');
    std::string all = whole + fraction;
    if (up) {
        if (all.empty()) all = "0";
        increment(all);
    }
    FixedPoint result;
    result.fraction = all.substr(all.size() - kept);
    result.whole = all.substr(0, all.size() - kept);
    const std::size_t first = result.whole.find_first_not_of('0');
    result.whole = first == std::string::npos ? "" : result.whole.substr(first);
    return result;
}

// The field text of `value` with P places before and F after the point:
// fitted, widened behind "%" or in exponent form behind "%". A field with
// fewer than two places before the point has room for no mantissa digit
// before its point; it keeps one digit when it has no place after it either.
inline std::string fixedField(const int p, const int f, const float value) {
    const bool negative = value < 0;
    const Decimal form = nearestSignificant(exactDigits(value), 16);
    const FixedPoint shown = fixedPointHalfUp(form, f);
    const int needed = static_cast<int>(shown.whole.size()) + (negative ? 1 : 0);
    std::string text;
    if (needed <= p) {
        const int free = p - needed;
        const bool zero = shown.whole.empty() && free >= 1;
        text.append(static_cast<std::size_t>(free - (zero ? 1 : 0)), ' ');
        if (negative) text += '-';
        if (zero) text += '0';
        return text + shown.whole + "." + shown.fraction;
    }
    if (needed - p <= 4) return std::string("%") + (negative ? "-" : "") + shown.whole + "." + shown.fraction;

    int m = p > 1 ? p - 1 : 0;
    if (m + f == 0) m = 1;
    const Decimal mantissa = halfUpSignificant(form, static_cast<std::size_t>(m + f));
    std::string digits = mantissa.digits;
    digits.resize(static_cast<std::size_t>(m + f), '0');
    const int exponent = mantissa.point - m;
    text = std::string("%") + (negative ? "-" : " ") + digits.substr(0, static_cast<std::size_t>(m)) + "." +
           digits.substr(static_cast<std::size_t>(m)) + "E" + (exponent < 0 ? "-" : "+");
    const int size = exponent < 0 ? -exponent : exponent;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", size);
    return text + number;
}

// The free layout of the console: sign place, then up to 7 significant
// digits rounded half up on the exact value, in fixed or exponent form.
inline std::string freeLayout(const float value) {
    if (value == 0) return " 0";
    const std::string sign = value < 0 ? "-" : " ";
    const Decimal d = halfUpSignificant(exactDigits(value), 7);
    const int k = static_cast<int>(d.digits.size());
    const int firstPower = d.point - 1;
    const int p = firstPower - (k - 1);  // the magnitude is digits x 10^p
    if ((p < 0 ? -p : p) <= 7 && k + p <= 7) {
        if (k + p >= 1) {
            if (p >= 0) return sign + d.digits + std::string(static_cast<std::size_t>(p), '0');
            const auto wholeDigits = static_cast<std::size_t>(k + p);
            return sign + d.digits.substr(0, wholeDigits) + "." + d.digits.substr(wholeDigits);
        }
        return sign + "." + std::string(static_cast<std::size_t>(-(k + p)), '0') + d.digits;
    }
    std::string text = sign + d.digits.substr(0, 1);
    if (k > 1) text += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", firstPower < 0 ? '-' : '+',
                  firstPower < 0 ? -firstPower : firstPower);
    return text + exponent;
}

}  // namespace reference
