// Exact sums of products in integers. A simulation's deviations are held as
// fixed-point integers (units of 2^-61; the deviations lie below 2 in
// magnitude), so sums of them are exact in 128 bits and sums of their
// products exact in 256: no order of summation, and no number of threads,
// changes a result, and a difference of two sums has no cancellation error.
#pragma once

#include <cmath>
#include <cstdint>

namespace vardelm {

__extension__ typedef __int128 Wide;

inline constexpr int kFixedPointBits = 61;

// A deviation (|z| < 2) in units of 2^-61, rounded to nearest, halves away
// from 0, as llround rounds. Scaling by a power of two is exact, and so are
// the truncation and the fraction left, so no library call is needed.
inline std::int64_t fixedPoint(const double z) {
    constexpr double kUnits = static_cast<double>(std::uint64_t{1} << kFixedPointBits);
    const double scaled = z * kUnits;
    const auto whole = static_cast<std::int64_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

// A signed 256-bit sum in two's complement, four limbs of 64 bits, lowest first.
struct ExactSum {
    std::uint64_t limb[4] = {0, 0, 0, 0};
};

namespace exact_detail {

__extension__ typedef unsigned __int128 Unsigned;

inline void addLimbs(ExactSum& s, const std::uint64_t (&v)[4]) {
    unsigned carry = 0;
    for (int k = 0; k < 4; ++k) {
        const Unsigned t = static_cast<Unsigned>(s.limb[k]) + v[k] + carry;
        s.limb[k] = static_cast<std::uint64_t>(t);
        carry = static_cast<unsigned>(t >> 64);
    }
}

inline void negate(std::uint64_t (&v)[4]) {
    unsigned carry = 1;
    for (int k = 0; k < 4; ++k) {
        const Unsigned t = static_cast<Unsigned>(~v[k]) + carry;
        v[k] = static_cast<std::uint64_t>(t);
        carry = static_cast<unsigned>(t >> 64);
    }
}

inline Unsigned magnitude(const Wide x) { return x < 0 ? -static_cast<Unsigned>(x) : static_cast<Unsigned>(x); }

}  // namespace exact_detail

// s += x y, exactly.
inline void addProduct(ExactSum& s, const Wide x, const Wide y) {
    using namespace exact_detail;
    if (x == 0 || y == 0) return;
    const Unsigned u = magnitude(x);
    const Unsigned w = magnitude(y);
    const auto u0 = static_cast<std::uint64_t>(u), u1 = static_cast<std::uint64_t>(u >> 64);
    const auto w0 = static_cast<std::uint64_t>(w), w1 = static_cast<std::uint64_t>(w >> 64);
    const Unsigned p00 = static_cast<Unsigned>(u0) * w0;
    const Unsigned p01 = static_cast<Unsigned>(u0) * w1;
    const Unsigned p10 = static_cast<Unsigned>(u1) * w0;
    const Unsigned p11 = static_cast<Unsigned>(u1) * w1;
    // p00 + (p01 + p10) 2^64 + p11 2^128, limb by limb.
    const Unsigned middle = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    const Unsigned upper =
        (middle >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<std::uint64_t>(p11);
    std::uint64_t v[4] = {static_cast<std::uint64_t>(p00), static_cast<std::uint64_t>(middle),
                          static_cast<std::uint64_t>(upper),
                          static_cast<std::uint64_t>((upper >> 64) + static_cast<std::uint64_t>(p11 >> 64))};
    if ((x < 0) != (y < 0)) negate(v);
    addLimbs(s, v);
}

// s += x y for a single deviation x, exactly, with half the multiplies.
inline void addProduct(ExactSum& s, const std::int64_t x, const Wide y) {
    using namespace exact_detail;
    if (x == 0 || y == 0) return;
    const std::uint64_t u = x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
    const Unsigned w = magnitude(y);
    const Unsigned p0 = static_cast<Unsigned>(u) * static_cast<std::uint64_t>(w);
    const Unsigned p1 = static_cast<Unsigned>(u) * static_cast<std::uint64_t>(w >> 64);
    const Unsigned middle = (p0 >> 64) + static_cast<std::uint64_t>(p1);
    std::uint64_t v[4] = {static_cast<std::uint64_t>(p0), static_cast<std::uint64_t>(middle),
                          static_cast<std::uint64_t>((middle >> 64) + (p1 >> 64)), 0};
    if ((x < 0) != (y < 0)) negate(v);
    addLimbs(s, v);
}

// s += t, exactly.
inline void addSum(ExactSum& s, const ExactSum& t) { exact_detail::addLimbs(s, t.limb); }

// The sum times 2^-scale as the nearest double (within one rounding).
inline double toDouble(const ExactSum& s, const int scale) {
    std::uint64_t v[4] = {s.limb[0], s.limb[1], s.limb[2], s.limb[3]};
    const bool negative = (v[3] >> 63) != 0;
    if (negative) exact_detail::negate(v);
    long double value = 0;
    for (int k = 3; k >= 0; --k) value = value * 0x1p64L + static_cast<long double>(v[k]);
    const double result = static_cast<double>(std::ldexp(value, -scale));
    return negative ? -result : result;
}

}  // namespace vardelm
