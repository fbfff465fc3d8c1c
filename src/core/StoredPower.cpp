#include "core/StoredPower.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace vardelm {

namespace {

constexpr Extended kMargin = 0x1p-51L;

// The Real nearest `close` when everything within kMargin of it (relative)
// rounds to that Real; -1 otherwise.
Real nearestSafely(const Extended close) {
    if (!(close >= 0x1p-126L && close <= 0x1p126L)) return -1.0f;
    const Real nearest = static_cast<Real>(close);
    // The boundaries halfway to the neighbours (the next pattern up and down
    // of a positive normal Real), exact in extended precision.
    const auto bits = std::bit_cast<std::uint32_t>(nearest);
    const Extended above = (Extended{nearest} + std::bit_cast<Real>(bits + 1)) / 2;
    const Extended below = (Extended{nearest} + std::bit_cast<Real>(bits - 1)) / 2;
    const Extended margin = close * kMargin;
    if (above - close <= margin || close - below <= margin) return -1.0f;
    return nearest;
}

}  // namespace

Real storedPower(const Real base, const Real exponent) { return store(power(base, exponent)); }

Real storedPowerDirect(const Real base, const Real exponent) {
    const Extended x = base;
    Extended close = -1;
    if (exponent == 2.0f) {
        close = x * x;  // exact: 48 bits at most
    } else if (exponent == 4.0f) {
        const Extended square = x * x;
        close = square * square;
    } else if (exponent == 0.5f && base > 0) {
        close = std::sqrt(x);
    }
    const Real nearest = nearestSafely(close);
    return nearest >= 0 ? nearest : storedPower(base, exponent);
}

}  // namespace vardelm
