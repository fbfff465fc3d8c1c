#include "companion/study/RandomStream.h"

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

std::uint64_t nextBits(RandomStream& stream) {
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

std::uint64_t nextBelow(RandomStream& stream, const std::uint64_t bound) {
    unsigned __int128 product = static_cast<unsigned __int128>(nextBits(stream)) * bound;
    auto low = static_cast<std::uint64_t>(product);
    if (low < bound) {
        const std::uint64_t threshold = (0 - bound) % bound;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(nextBits(stream)) * bound;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

void drawPermutation(RandomStream& stream, std::span<std::uint32_t> order) {
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    for (std::size_t i = order.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(nextBelow(stream, i));
        std::swap(order[i - 1], order[j]);
    }
}

}  // namespace vardelm
