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

// `redrawn` counts the draws taken again.
[[gnu::always_inline]] inline std::uint64_t below(RandomStream& stream, const std::uint64_t bound,
                                                  std::uint64_t& redrawn) {
    unsigned __int128 product = static_cast<unsigned __int128>(step(stream)) * bound;
    auto low = static_cast<std::uint64_t>(product);
    if (__builtin_expect(low < bound, 0)) {
        const std::uint64_t threshold = (0 - bound) % bound;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(step(stream)) * bound;
            low = static_cast<std::uint64_t>(product);
            ++redrawn;
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

[[gnu::always_inline]] inline std::uint64_t below(RandomStream& stream, const std::uint64_t bound) {
    std::uint64_t redrawn = 0;
    return below(stream, bound, redrawn);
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

std::uint64_t drawPermutedValues(RandomStream& stream, std::span<const double> values, std::span<double> work,
                                 double* out, const std::size_t stride) {
    RandomStream local = stream;
    std::uint64_t redrawn = 0;
    std::copy(values.begin(), values.end(), work.begin());
    // work[a] is the value of the species the permutation so far puts at a;
    // place i - 1, once swapped, is never touched again, so its value is final.
    for (std::size_t i = values.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(below(local, i, redrawn));
        out[(i - 1) * stride] = work[j];
        work[j] = work[i - 1];
    }
    if (!values.empty()) out[0] = work[0];
    stream = local;
    return (values.empty() ? 0 : values.size() - 1) + redrawn;
}

namespace {

// Polynomials over the two-element field, bit i of the words the
// coefficient of x^i: products of two below degree 256 fit in 8 words.
constexpr std::size_t kProductWords = 8;
using Product = std::uint64_t[kProductWords];

bool bitOf(const std::uint64_t* words, const std::size_t i) { return (words[i / 64] >> (i % 64)) & 1; }

// words ^= p x^shift, p of `size` words.
void addShifted(std::uint64_t* words, const std::size_t wordCount, const std::uint64_t* p, const std::size_t size,
                const std::size_t shift) {
    const std::size_t whole = shift / 64, bits = shift % 64;
    for (std::size_t k = 0; k < size; ++k) {
        if (k + whole < wordCount) words[k + whole] ^= p[k] << bits;
        if (bits != 0 && k + whole + 1 < wordCount) words[k + whole + 1] ^= p[k] >> (64 - bits);
    }
}

// The characteristic polynomial of the generator's step, of degree 256 (bit
// 256 in word 4): the shortest recurrence that one bit of the state follows
// step after step (Berlekamp and Massey), which for a generator of full
// period is that polynomial itself.
struct StepPolynomial {
    std::uint64_t word[5] = {};
};

StepPolynomial findStepPolynomial() {
    constexpr std::size_t kBits = 512;
    std::uint64_t sequence[kBits / 64] = {};
    RandomStream stream = randomStreamFor(0, 0);
    for (std::size_t n = 0; n < kBits; ++n) {
        sequence[n / 64] |= (stream.state[0] & 1) << (n % 64);
        step(stream);
    }
    // Connection polynomials C and B, coefficient i of x^i; degree at most 512.
    constexpr std::size_t kWords = kBits / 64 + 1;
    std::uint64_t c[kWords] = {1}, b[kWords] = {1};
    std::size_t length = 0, shift = 1;
    for (std::size_t n = 0; n < kBits; ++n) {
        bool discrepancy = bitOf(sequence, n);
        for (std::size_t i = 1; i <= length; ++i) discrepancy ^= bitOf(c, i) && bitOf(sequence, n - i);
        if (!discrepancy) {
            ++shift;
            continue;
        }
        std::uint64_t previous[kWords];
        std::copy(c, c + kWords, previous);
        addShifted(c, kWords, b, kWords, shift);
        if (2 * length <= n) {
            length = n + 1 - length;
            std::copy(previous, previous + kWords, b);
            shift = 1;
        } else {
            ++shift;
        }
    }
    // The characteristic polynomial is C with its coefficients reversed.
    StepPolynomial p;
    for (std::size_t i = 0; i <= length; ++i)
        if (bitOf(c, i)) p.word[(length - i) / 64] |= std::uint64_t{1} << ((length - i) % 64);
    return p;
}

const StepPolynomial& stepPolynomial() {
    static const StepPolynomial p = findStepPolynomial();
    return p;
}

// a b modulo the step's polynomial.
StreamJump productModulo(const StreamJump& a, const StreamJump& b) {
    Product product = {};
    for (std::size_t i = 0; i < 256; ++i)
        if (bitOf(a.word, i)) addShifted(product, kProductWords, b.word, 4, i);
    const StepPolynomial& p = stepPolynomial();
    for (std::size_t i = 511; i >= 256; --i)
        if (bitOf(product, i)) addShifted(product, kProductWords, p.word, 5, i - 256);
    StreamJump r;
    std::copy(product, product + 4, r.word);
    return r;
}

}  // namespace

StreamJump streamJump(const std::uint64_t steps) {
    // x^steps by squaring, from the highest bit of `steps` down.
    StreamJump r{{1, 0, 0, 0}};
    for (int bit = steps == 0 ? -1 : 63 - __builtin_clzll(steps); bit >= 0; --bit) {
        r = productModulo(r, r);
        if ((steps >> bit) & 1) {
            // Times x: a shift by one, and x^256 taken away when it appears.
            const bool carry = (r.word[3] >> 63) & 1;
            for (std::size_t k = 3; k > 0; --k) r.word[k] = (r.word[k] << 1) | (r.word[k - 1] >> 63);
            r.word[0] <<= 1;
            if (carry)
                for (std::size_t k = 0; k < 4; ++k) r.word[k] ^= stepPolynomial().word[k];
        }
    }
    return r;
}

StreamJump combinedJumps(const StreamJump& a, const StreamJump& b) { return productModulo(a, b); }

void applyJump(RandomStream& stream, const StreamJump& jump) {
    // The sum of the states after i steps over the coefficients i of the jump.
    RandomStream moving = stream;
    std::uint64_t sum[4] = {};
    for (std::size_t i = 0; i < 256; ++i) {
        if (bitOf(jump.word, i))
            for (std::size_t k = 0; k < 4; ++k) sum[k] ^= moving.state[k];
        step(moving);
    }
    std::copy(sum, sum + 4, stream.state);
}

}  // namespace vardelm
