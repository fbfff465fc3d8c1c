#include "companion/study/BlockedCrossProducts.h"

#include <cstring>

namespace vardelm {

std::vector<double> deviationLanes(const std::vector<Deviations>& block, const std::size_t species) {
    std::vector<double> lanes(species * kSimulationLanes, 0.0);
    for (std::size_t j = 0; j < block.size() && j < kSimulationLanes; ++j)
        for (std::size_t a = 0; a < species; ++a) lanes[a * kSimulationLanes + j] = block[j].z[a];
    return lanes;
}

namespace {

constexpr std::size_t L = kSimulationLanes;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VARDELM_LANE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VARDELM_LANE_CLONES
#endif

// A row of lanes as one value: one AVX-512 register, two AVX2 ones, four SSE2 ones.
typedef double Row __attribute__((vector_size(L * sizeof(double))));

// acc += the row at p (by reference: a vector in a register of a width the
// caller may lack is never passed by value).
inline void addRow(Row& acc, const double* p) {
    Row r;
    std::memcpy(&r, p, sizeof r);
    acc += r;
}

VARDELM_LANE_CLONES
void laneSums(const std::uint32_t* start, const std::uint32_t* partner, const std::size_t species,
              const double* __restrict lanes, double* __restrict out) {
    Row sum = {};
    Row error = {};
    for (std::size_t a = 0; a < species; ++a) {
        const std::uint32_t first = start[a];
        const std::uint32_t last = start[a + 1];
        if (first == last) continue;
        // Four running sums of the partners, every fourth partner in each,
        // so that four additions are under way at once.
        Row p0 = {}, p1 = {}, p2 = {}, p3 = {};
        std::uint32_t k = first;
        for (; k + 4 <= last; k += 4) {
            addRow(p0, lanes + static_cast<std::size_t>(partner[k]) * L);
            addRow(p1, lanes + static_cast<std::size_t>(partner[k + 1]) * L);
            addRow(p2, lanes + static_cast<std::size_t>(partner[k + 2]) * L);
            addRow(p3, lanes + static_cast<std::size_t>(partner[k + 3]) * L);
        }
        if (k < last) addRow(p0, lanes + static_cast<std::size_t>(partner[k++]) * L);
        if (k < last) addRow(p1, lanes + static_cast<std::size_t>(partner[k++]) * L);
        if (k < last) addRow(p2, lanes + static_cast<std::size_t>(partner[k++]) * L);
        // The product added to the sum and its rounding error to the errors
        // (the two-sum of Knuth, without a branch).
        Row own = {};
        addRow(own, lanes + a * L);
        const Row x = own * ((p0 + p1) + (p2 + p3));
        const Row t = sum + x;
        const Row back = t - sum;
        error += (sum - (t - back)) + (x - back);
        sum = t;
    }
    const Row total = sum + error;
    std::memcpy(out, &total, sizeof total);
}

}  // namespace

void blockedCrossProductSums(const PartnerLists& pairs, const double* lanes, double* sums) {
    laneSums(pairs.start.data(), pairs.partner.data(), pairs.species, lanes, sums);
}

}  // namespace vardelm
