/*
 * Makes normal deviates in pairs: one is returned and its partner waits in the caller's state for
 * the next call, so that state must be passed on by reference.
 */
#include "companion/simulation/NormalDeviates.h"

#include <cmath>

namespace vardelm {

namespace {

// A uniform number in (-1, 1), symmetric about 0: (2k + 1) / 2^52 - 1 for k
// the top 52 bits, every step exact.
double nextSymmetricUniform(RandomStream& stream) {
    const std::uint64_t k = nextBits(stream) >> 12;
    return static_cast<double>(2 * k + 1) * 0x1p-52 - 1.0;
}

}  // namespace

NormalDeviates normalDeviatesFrom(const RandomStream& stream) { return NormalDeviates{stream, 0, false}; }

double nextNormal(NormalDeviates& deviates) {
    if (deviates.hasSpare) {
        deviates.hasSpare = false;
        return deviates.spare;
    }
    for (;;) {
        const double u = nextSymmetricUniform(deviates.stream);
        const double v = nextSymmetricUniform(deviates.stream);
        const double s = u * u + v * v;
        // Beyond 1 the logarithm turns positive and the root below would be NaN; about 21% of the
        // pairs are redrawn.
        if (s >= 1 || s == 0) continue;
        const double factor = std::sqrt(-2 * std::log(s) / s);
        deviates.spare = v * factor;
        deviates.hasSpare = true;
        return u * factor;
    }
}

}  // namespace vardelm
