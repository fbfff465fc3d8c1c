#include "companion/study/RandomStream.h"

#include <algorithm>
#include <utility>

namespace vardelm {

namespace {

constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15u;

std::uint64_t rotateLeft(std::uint64_t word, int bits) { return (word << bits) | (word >> (64 - bits)); }

}  // namespace

std::uint64_t mix64(std::uint64_t word) {
    word = (word ^ (word >> 30)) * 0xBF58476D1CE4E5B9u;
    word = (word ^ (word >> 27)) * 0x94D049BB133111EBu;
    return word ^ (word >> 31);
}

RandomStream randomStreamFor(const std::uint64_t seed, const std::uint64_t simulation) {
    std::uint64_t splitMix = mix64(seed ^ mix64(simulation));
    RandomStream stream;
    for (std::uint64_t& word : stream.state) {
        splitMix += kGoldenGamma;
        word = mix64(splitMix);
    }
    return stream;
}

namespace {

// The generator's step and the bounded draw, inlined into the loops that
// draw permutations so that the state stays in registers.
[[gnu::always_inline]] inline std::uint64_t step(RandomStream& stream) {
    std::uint64_t* s = stream.state;
    const std::uint64_t result = rotateLeft(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotateLeft(s[3], 45);
    return result;
}

[[gnu::always_inline]] inline std::uint64_t below(RandomStream& stream, const std::uint64_t bound) {
    unsigned __int128 product = static_cast<unsigned __int128>(step(stream)) * bound;
    auto low = static_cast<std::uint64_t>(product);
    if (__builtin_expect(low < bound, 0)) {
        const std::uint64_t threshold = (0 - bound) % bound;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(step(stream)) * bound;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

}  // namespace

std::uint64_t nextBits(RandomStream& stream) { return step(stream); }

std::uint64_t nextBelow(RandomStream& stream, const std::uint64_t bound) { return below(stream, bound); }

void drawPermutation(RandomStream& stream, std::span<std::uint32_t> order) {
    RandomStream local = stream;
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    for (std::size_t i = order.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(below(local, i));
        std::swap(order[i - 1], order[j]);
    }
    stream = local;
}

void drawPermutedValues(RandomStream& stream, std::span<const double> values, std::span<double> work, double* out,
                        const std::size_t stride) {
    RandomStream local = stream;
    std::copy(values.begin(), values.end(), work.begin());
    // work[a] is the value of the species the permutation so far puts at a;
    // place i - 1, once swapped, is never touched again, so its value is final.
    for (std::size_t i = values.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(below(local, i));
        out[(i - 1) * stride] = work[j];
        work[j] = work[i - 1];
    }
    if (!values.empty()) out[0] = work[0];
    stream = local;
}

}  // namespace vardelm
