// The permutation generator: the published first outputs of SplitMix64 and
// xoshiro256**, whole numbers below a bound without bias, and permutations
// that are uniform and fixed by the seed and the simulation number alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "companion/study/RandomStream.h"

using namespace vardelm;

namespace {

TEST(RandomStream, ReferenceOutputs) {
    // SplitMix64 from state 0 returns mix64(0x9E3779B97F4A7C15) first.
    EXPECT_EQ(mix64(0x9E3779B97F4A7C15u), 0xE220A8397B1DCDAFu);
    // xoshiro256** from the state {1, 2, 3, 4}, worked by hand: rotl(2*5, 7)*9,
    // then 0 once the state has moved.
    RandomStream stream{{1, 2, 3, 4}};
    EXPECT_EQ(nextBits(stream), 11520u);
    EXPECT_EQ(nextBits(stream), 0u);
    EXPECT_EQ(nextBits(stream), 1509978240u);
    EXPECT_EQ(nextBits(stream), 1215971899390074240u);
}

TEST(RandomStream, SameKeySameStreamOtherKeyOtherStream) {
    RandomStream a = randomStreamFor(5, 17), b = randomStreamFor(5, 17);
    RandomStream otherSimulation = randomStreamFor(5, 18), otherSeed = randomStreamFor(6, 17);
    const std::uint64_t first = nextBits(a);
    EXPECT_EQ(first, nextBits(b));
    EXPECT_NE(first, nextBits(otherSimulation));
    EXPECT_NE(first, nextBits(otherSeed));
}

TEST(RandomStream, PermutationsOfFourAreUniform) {
    // 24,000 permutations of four: each of the 24 within 5 standard deviations of 1,000.
    RandomStream stream = randomStreamFor(1, 1);
    std::map<std::vector<std::uint32_t>, int> seen;
    std::vector<std::uint32_t> order(4);
    for (int i = 0; i < 24000; ++i) {
        drawPermutation(stream, order);
        ++seen[order];
    }
    EXPECT_EQ(seen.size(), 24u);
    for (const auto& [permutation, count] : seen) EXPECT_NEAR(count, 1000, 5 * 31) << count;
}

TEST(RandomStream, BelowABoundThatIsNoPowerOfTwo) {
    // Bound 3 * 2^62: a biased reduction would favour the lowest third.
    RandomStream stream = randomStreamFor(2, 2);
    const std::uint64_t bound = 3ull << 62;
    int low = 0;
    for (int i = 0; i < 30000; ++i) {
        const std::uint64_t x = nextBelow(stream, bound);
        ASSERT_LT(x, bound);
        if (x < bound / 3) ++low;
    }
    EXPECT_NEAR(low, 10000, 5 * 82);
}

}  // namespace

namespace {

TEST(RandomStream, PermutedValuesAreThoseOfTheDrawnPermutation) {
    // The same stream drawn both ways, permutation after permutation: the
    // values written, stride apart, are those the drawn order picks, and the
    // streams stay in step.
    for (const std::size_t size : {0u, 1u, 2u, 5u, 200u}) {
        SCOPED_TRACE(size);
        std::vector<double> values(size);
        for (std::size_t a = 0; a < size; ++a) values[a] = 0.5 + static_cast<double>(a * a);
        RandomStream byOrder = randomStreamFor(3, size), byValue = randomStreamFor(3, size);
        std::vector<std::uint32_t> order(size);
        std::vector<double> work(size), out(size * 3, -1.0);
        for (int k = 0; k < 20; ++k) {
            drawPermutation(byOrder, order);
            // One step of the stream a place after the first.
            RandomStream stepped = byValue;
            for (std::size_t i = 1; i < size; ++i) nextBits(stepped);
            EXPECT_EQ(drawPermutedValues(byValue, values, work, out.data() + 1, 3), size > 0 ? size - 1 : 0);
            RandomStream after = byValue;
            EXPECT_EQ(nextBits(stepped), nextBits(after));
            for (std::size_t a = 0; a < size; ++a) {
                EXPECT_EQ(out[a * 3 + 1], values[order[a]]) << a;
                EXPECT_EQ(out[a * 3], -1.0);
            }
        }
        EXPECT_EQ(nextBits(byOrder), nextBits(byValue));
    }
}

}  // namespace

namespace {

TEST(RandomStream, JumpsMoveTheStreamAsItsSteps) {
    // Where the stream stands after so many steps taken one by one, and after
    // the jump by them; and two jumps one after the other as the jump by both.
    const std::uint64_t steps[] = {0, 1, 2, 63, 64, 255, 256, 257, 1000, 123457};
    for (const std::uint64_t count : steps) {
        SCOPED_TRACE(count);
        RandomStream stepped = randomStreamFor(9, count), jumped = stepped;
        for (std::uint64_t k = 0; k < count; ++k) nextBits(stepped);
        applyJump(jumped, streamJump(count));
        EXPECT_TRUE(std::equal(std::begin(stepped.state), std::end(stepped.state), std::begin(jumped.state)));
        RandomStream twice = randomStreamFor(9, count);
        applyJump(twice, combinedJumps(streamJump(count), streamJump(777)));
        for (int k = 0; k < 777; ++k) nextBits(stepped);
        EXPECT_TRUE(std::equal(std::begin(stepped.state), std::end(stepped.state), std::begin(twice.state)));
    }
    // And a jump of some millions of steps.
    RandomStream far = randomStreamFor(1, 1), stepped = far;
    applyJump(far, streamJump(3141593));
    for (int k = 0; k < 3141593; ++k) nextBits(stepped);
    EXPECT_EQ(nextBits(far), nextBits(stepped));
}

}  // namespace
