/*
 * Sums products over a class's pairs for a whole block of permutations, from one template
 * instantiated at three register widths. The processor is asked which builds it can run, and the
 * first one listed handles every call of permutedCrossProductSums. Each build fills all 32 lanes
 * of the output, whatever its width.
 */
#include "companion/study/PermutedCrossProducts.h"

#include <cstring>

namespace vardelm {

namespace {

constexpr std::size_t L = kPermutationLanes;

typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));
typedef double Octet __attribute__((vector_size(64)));

// v = the W doubles at p, W the width of V.
template <class V>
[[gnu::always_inline]] inline void load(V& v, const double* p) {
    // Copying bytes lets a vector be filled from plain doubles without breaking the aliasing
    // rules.
    std::memcpy(&v, p, sizeof v);
}

// The sums of lanes offset .. offset + R W - 1, R registers of W lanes each:
// inlined into each build, so that V is a register of the build's width.
template <class V, std::size_t R>
[[gnu::always_inline]] inline void laneSums(const PartnerLists& pairs, const PermutationRow* rows,
                                            const std::size_t offset, double* out) {
    constexpr std::size_t W = sizeof(V) / sizeof(double);
    const std::uint32_t* start = pairs.start.data();
    const std::uint32_t* partner = pairs.partner.data();
    V sum[R];
#pragma GCC unroll 16
    for (std::size_t r = 0; r < R; ++r) sum[r] = V{};
    for (std::size_t a = 0; a < pairs.species; ++a) {
        const std::uint32_t first = start[a];
        const std::uint32_t last = start[a + 1];
        // Without this, partner[first] would belong to a later species or lie past the end of the
        // list.
        if (first == last) continue;
        V partners[R];
        // The first partner is loaded as the starting sum, so the loop below begins at first + 1.
        const double* row = rows[partner[first]].lane + offset;
#pragma GCC unroll 16
        for (std::size_t r = 0; r < R; ++r) load(partners[r], row + r * W);
        for (std::uint32_t k = first + 1; k < last; ++k) {
            row = rows[partner[k]].lane + offset;
#pragma GCC unroll 16
            for (std::size_t r = 0; r < R; ++r) {
                V next;
                load(next, row + r * W);
                partners[r] += next;
            }
        }
        const double* own = rows[a].lane + offset;
#pragma GCC unroll 16
        for (std::size_t r = 0; r < R; ++r) {
            V value;
            load(value, own + r * W);
            sum[r] += value * partners[r];
        }
    }
#pragma GCC unroll 16
    // Results overwrite the output, so sums need not be cleared beforehand.
    for (std::size_t r = 0; r < R; ++r) std::memcpy(out + offset + r * W, &sum[r], sizeof sum[r]);
}

// Any x86-64: sixteen SSE2 registers, so the lanes in two halves of eight registers.
void baselineSums(const PartnerLists& pairs, const PermutationRow* rows, double* sums) {
    laneSums<Pair, L / 4>(pairs, rows, 0, sums);
    // Eight registers of two lanes cover 16, so this half starts at lane 16.
    laneSums<Pair, L / 4>(pairs, rows, L / 2, sums);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VARDELM_WIDE_BUILDS 1

[[gnu::target("avx2")]] void avx2Sums(const PartnerLists& pairs, const PermutationRow* rows, double* sums) {
    // R times the register width must give 32: here 8 x 4, for AVX-512 4 x 8.
    laneSums<Quad, L / 4>(pairs, rows, 0, sums);
}

[[gnu::target("avx512f")]] void avx512Sums(const PartnerLists& pairs, const PermutationRow* rows, double* sums) {
    laneSums<Octet, L / 8>(pairs, rows, 0, sums);
}
#endif

}  // namespace

std::vector<PermutedSumsKernel> permutedSumsKernels() {
    std::vector<PermutedSumsKernel> kernels;
#ifdef VARDELM_WIDE_BUILDS
    // Widest first, since the front entry is the one used; the baseline is added unconditionally,
    // so the list is never empty.
    if (__builtin_cpu_supports("avx512f")) kernels.push_back({"AVX-512", avx512Sums});
    if (__builtin_cpu_supports("avx2")) kernels.push_back({"AVX2", avx2Sums});
#endif
    kernels.push_back({"x86-64", baselineSums});
    return kernels;
}

void permutedCrossProductSums(const PartnerLists& pairs, const PermutationRow* rows, double* sums) {
    // Initialised once, on the first call, even when several threads arrive together.
    static const auto chosen = permutedSumsKernels().front().sums;
    chosen(pairs, rows, sums);
}

}  // namespace vardelm
