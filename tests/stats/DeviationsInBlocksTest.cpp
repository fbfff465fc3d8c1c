// A block of deviations formed at once against addDeviation species by
// species: when the block says it is sure, every Real it wrote is the one
// addDeviation stores and addDeviation does not fail on the way; otherwise
// it wrote nothing. Values of every magnitude, zero deviations, deviations,
// powers and sums that overflow, and squares next to a boundary between two
// Reals.
#include "classic/stats/DeviationsInBlocks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "classic/stats/Moments.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

struct Block {
    std::vector<Real> x;
    Real mean = 0;
    Real q4 = 0;
    Real q2 = 0;
};

struct State {
    std::vector<Real> z, z4, z2;
    Real q4 = 0, q2 = 0;

    explicit State(const Block& b)
        : z(b.x.size(), 7.0f), z4(b.x.size(), 7.0f), z2(b.x.size(), 7.0f), q4(b.q4), q2(b.q2) {}
    bool operator==(const State& o) const {
        const auto same = [](const std::vector<Real>& a, const std::vector<Real>& b) {
            for (std::size_t k = 0; k < a.size(); ++k)
                if (std::bit_cast<std::uint32_t>(a[k]) != std::bit_cast<std::uint32_t>(b[k])) return false;
            return true;
        };
        return same(z, o.z) && same(z4, o.z4) && same(z2, o.z2) &&
               std::bit_cast<std::uint32_t>(q4) == std::bit_cast<std::uint32_t>(o.q4) &&
               std::bit_cast<std::uint32_t>(q2) == std::bit_cast<std::uint32_t>(o.q2);
    }
};

struct Tally {
    int sure = 0;
    int failing = 0;
};

void expectSameBlock(const Block& b, Tally& tally) {
    State literal(b);
    const int failure = failureOf([&] {
        for (std::size_t k = 0; k < b.x.size(); ++k)
            addDeviation(b.x[k], b.mean, literal.z[k], literal.z4[k], literal.z2[k], literal.q4, literal.q2);
    });
    State block(b);
    const bool sure = addDeviationsSurely(b.x.data(), b.mean, block.z.data(), block.z4.data(), block.z2.data(),
                                          block.q4, block.q2, static_cast<int>(b.x.size()));
    tally.failing += failure != 0;
    if (!sure) {
        ASSERT_TRUE(block == State(b)) << "a block refused must leave everything as it was";
        return;
    }
    ++tally.sure;
    ASSERT_EQ(failure, 0) << "mean " << b.mean << ", first " << b.x[0];
    ASSERT_TRUE(block == literal) << "mean " << b.mean << ", first " << b.x[0];
}

TEST(DeviationsInBlocks, StoreWhatAddDeviationStoresOrNothing) {
    std::mt19937 random(20261223);
    const auto uniform = [&](const double low, const double high) {
        return static_cast<Real>(std::uniform_real_distribution<double>(low, high)(random));
    };
    const auto anyReal = [&] {
        for (;;) {
            const Real x = std::bit_cast<Real>(static_cast<std::uint32_t>(random()));
            if (std::isfinite(x)) return x;
        }
    };
    Tally tally;
    for (int k = 0; k < 100000; ++k) {
        Block b;
        const int count = 1 + static_cast<int>(random() % kDeviationBlock);
        const int kind = static_cast<int>(random() % 8);
        b.mean = kind == 6 ? anyReal() : uniform(-5, 5);
        for (int j = 0; j < count; ++j) {
            Real x = uniform(-10, 10);
            if (kind == 1) x = static_cast<Real>(static_cast<int>(random() % 5) - 2);  // zero deviations
            if (kind == 2) x = b.mean;
            if (kind == 3) x = random() % 4 == 0 ? 5e9f : uniform(-1, 1);  // a fourth power too large
            if (kind == 4) x = random() % 2 == 0 ? 3e38f : -3e38f;         // a deviation too large
            if (kind == 5) x = std::ldexp(uniform(1, 2), static_cast<int>(random() % 80) - 40);
            if (kind == 6) x = anyReal();
            b.x.push_back(x);
        }
        if (kind == 4) b.mean = -b.x[0];
        // Sums near the largest Real, or far below the powers.
        if (kind == 7) b.q4 = FLT_MAX - 0x1p104f * static_cast<Real>(random() % 3);
        if (kind == 7 && random() % 2 == 0) b.q2 = 0x1p-140f;
        if (kind == 7) b.x[0] = uniform(1e9, 1e10);
        expectSameBlock(b, tally);
    }
    // Whole numbers of 12 to 13 bits, deviations from a mean of 0: their
    // squares and fourth powers often lie exactly halfway between two Reals.
    for (int v = 2000; v < 10000; v += 3) expectSameBlock({{static_cast<Real>(v), static_cast<Real>(v + 1)}, 0}, tally);
    EXPECT_GT(tally.sure, 45000);
    EXPECT_GT(tally.failing, 20000);
}

}  // namespace
