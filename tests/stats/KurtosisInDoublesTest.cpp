// The kurtosis formed in doubles against kurtosisOf: the same Real whenever
// the doubles give one, and kurtosisOf then does not fail. Sums of every
// magnitude, zeros, quotients beyond the largest Real, and kurtoses exactly
// halfway between two Reals, which only the margin tells from their
// neighbours.
#include "classic/stats/KurtosisInDoubles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "classic/stats/Moments.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

struct Tally {
    int inDoubles = 0;
    int refusedSound = 0;
};

void expectSameKurtosis(const Real q4, const Real q2, const Real species, Tally& tally) {
    Real literal = 0;
    const int failure = failureOf([&] { literal = kurtosisOf(q4, q2, species); });
    Real fast = 0;
    if (!kurtosisInDoubles(q4, q2, species, fast)) {
        tally.refusedSound += failure == 0;
        return;
    }
    ++tally.inDoubles;
    ASSERT_EQ(failure, 0) << q4 << " " << q2 << " " << species;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(literal))
        << q4 << " " << q2 << " " << species;
}

TEST(KurtosisInDoubles, GivesTheRealOfKurtosisOf) {
    std::mt19937 random(20261223);
    const auto spread = [&](const int low, const int high) {
        return std::ldexp(static_cast<Real>(std::uniform_real_distribution<double>(1, 2)(random)),
                          std::uniform_int_distribution<int>(low, high)(random));
    };
    Tally tally;
    for (int k = 0; k < 200000; ++k) {
        const Real species = static_cast<Real>(std::uniform_int_distribution<int>(2, 8000)(random));
        const Real q2 = k % 50 == 0 ? 0.0f : spread(-149, 127);
        const Real q4 = k % 4 == 0 ? spread(-149, 127) : q2 * q2 / species * spread(0, 4);
        expectSameKurtosis(q4, q2, species, tally);
    }
    EXPECT_GT(tally.inDoubles, 80000);
    // Q2 27: power(Q2, 2) is not exactly 729, and B2 = Q4 / 729 * 2187 is
    // 3 Q4, halfway between two Reals for every odd Q4 from 2^23 to 4/3 2^23.
    for (std::uint32_t k = 1; k < 0x200000u; k += 97)
        expectSameKurtosis(static_cast<Real>(0x800000u + k), 27, 2187, tally);
    EXPECT_GT(tally.refusedSound, 5000);
}

}  // namespace
