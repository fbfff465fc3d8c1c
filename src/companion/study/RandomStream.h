// The random numbers of the permutation tests: a xoshiro256** stream whose
// state comes from SplitMix64, keyed by the study's seed and a simulation's
// number alone, so a simulation draws the same numbers on any machine, in any
// thread and in any part of a split study. Written out here so that no result
// depends on a standard library's generators or distributions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vardelm {

struct RandomStream {
    std::uint64_t state[4];
};

// The SplitMix64 output function: a bijection of 64-bit words that mixes every bit into every other.
std::uint64_t mix64(std::uint64_t word);

// The stream of simulation `simulation` under `seed`: SplitMix64 started at
// mix64(seed XOR mix64(simulation)) gives the four state words.
RandomStream randomStreamFor(std::uint64_t seed, std::uint64_t simulation);

// The next 64 random bits (xoshiro256**).
std::uint64_t nextBits(RandomStream& stream);

// A uniform whole number in [0, bound), bound > 0, without bias (multiply and
// reject, drawing again for the few products that would favour some results).
std::uint64_t nextBelow(RandomStream& stream, std::uint64_t bound);

// Fills `order` with a uniform random permutation of 0 .. size-1 (Fisher-Yates
// from the identity, the last place first).
void drawPermutation(RandomStream& stream, std::span<std::uint32_t> order);

// Writes values[order[a]] to out[a * stride] for every species a, `order` the
// permutation drawPermutation would draw next from the stream (the same
// numbers taken), without forming the permutation itself; `work`, as long as
// `values`, is scratch. Returns the steps of the stream taken: one a place
// below the last, size - 1 in all, but for the rare draws taken again.
std::uint64_t drawPermutedValues(RandomStream& stream, std::span<const double> values, std::span<double> work,
                                 double* out, std::size_t stride);

// A move of the stream by a given number of steps without taking them one by
// one: the generator's step is linear over the bits of its state, so `steps`
// steps are a polynomial of degree below 256 in the step, x^steps modulo the
// step's characteristic polynomial (word k holds the coefficients of
// x^(64 k) to x^(64 k + 63)).
struct StreamJump {
    std::uint64_t word[4];
};

StreamJump streamJump(std::uint64_t steps);

// The jump by the steps of `a` and those of `b`.
StreamJump combinedJumps(const StreamJump& a, const StreamJump& b);

// Moves `stream` on as `jump` says: about as long as 256 steps.
void applyJump(RandomStream& stream, const StreamJump& jump);

}  // namespace vardelm
