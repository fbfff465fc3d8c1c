// The class sums of `vardelm analyse --dist` alone, against their bound: N
// species whose pairs fall at random into K classes (every pair in one),
// NSIM simulations; the sums of eight simulations side by side
// (blockedCrossProductSums, as analyse runs them) and, beside them, the sums
// pair by pair with a compensated addition (crossProductSum, the
// straightforward computation). The bound is pairs x simulations at the
// double multiply-adds a cycle the processor can issue (given) and its clock
// (given): each pair of each simulation needs one multiply-add. Both runs
// alternate and the medians count. Prints the times, their ratios to the
// bound, and the largest relative difference of the two results.
//
// usage: classsums [N NSIM K MADDS_PER_CYCLE GHZ REPEAT]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "KernelBench.h"
#include "companion/study/BlockedCrossProducts.h"
#include "companion/study/ClassMoran.h"

using namespace vardelm;
using vardelm::bench::median;

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
    const std::size_t nsim = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    const std::size_t k = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 20;
    const double madds = argc > 4 ? std::atof(argv[4]) : 8;
    const double ghz = argc > 5 ? std::atof(argv[5]) : 3.2;
    const int repeat = argc > 6 ? std::atoi(argv[6]) : 5;

    std::mt19937_64 random(2027);
    std::vector<DistanceClass> classes(k);
    for (std::uint32_t a = 0; a < n; ++a)
        for (std::uint32_t b = a + 1; b < n; ++b) classes[random() % k].pairList.push_back({a, b});
    std::vector<PartnerLists> lists;
    for (const DistanceClass& c : classes) lists.push_back(partnerListsOf(n, c.pairList));
    std::normal_distribution<double> normal(10.0, 2.0);
    std::vector<Deviations> deviations(nsim);
    for (Deviations& d : deviations) {
        std::vector<double> values(n);
        for (double& v : values) v = normal(random);
        d = deviationsOf(values.data(), n);
    }
    std::vector<std::vector<double>> lanes;
    for (std::size_t s = 0; s < nsim; s += kSimulationLanes) {
        const std::vector<Deviations> block(deviations.begin() + static_cast<std::ptrdiff_t>(s),
                                            deviations.begin() + static_cast<std::ptrdiff_t>(std::min(nsim, s + kSimulationLanes)));
        lanes.push_back(deviationLanes(block, n));
    }

    std::vector<double> blocked(nsim * k), single(nsim * k);
    std::vector<double> blockedTimes, singleTimes;
    for (int r = 0; r < repeat; ++r) {
        auto start = std::chrono::steady_clock::now();
        for (std::size_t g = 0; g < lanes.size(); ++g)
            for (std::size_t c = 0; c < k; ++c) {
                double sums[kSimulationLanes];
                blockedCrossProductSums(lists[c], lanes[g].data(), sums);
                for (std::size_t j = 0; j < kSimulationLanes && g * kSimulationLanes + j < nsim; ++j)
                    blocked[(g * kSimulationLanes + j) * k + c] = sums[j];
            }
        blockedTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        for (std::size_t s = 0; s < nsim; ++s)
            for (std::size_t c = 0; c < k; ++c) single[s * k + c] = crossProductSum(classes[c], deviations[s]);
        singleTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The differences from the compensated sums, of the side-by-side sums and
    // of the plain sum pair by pair in double.
    double worst = 0, plainWorst = 0;
    for (std::size_t s = 0; s < nsim; ++s)
        for (std::size_t c = 0; c < k; ++c) {
            const std::size_t i = s * k + c;
            double plain = 0;
            for (const SpeciesPair& p : classes[c].pairList) plain += deviations[s].z[p.a] * deviations[s].z[p.b];
            worst = std::max(worst, std::fabs(blocked[i] - single[i]) / std::fabs(single[i]));
            plainWorst = std::max(plainWorst, std::fabs(plain - single[i]) / std::fabs(single[i]));
        }
    const double pairs = static_cast<double>(n) * static_cast<double>(n - 1) / 2;
    const double bound = pairs * static_cast<double>(nsim) / (madds * ghz * 1e9);
    const double b = median(blockedTimes), s = median(singleTimes);
    std::printf("class sums: %zu species (%.0f pairs), %zu simulations, %zu classes, 1 thread\n", n, pairs, nsim, k);
    std::printf("bound (%.0f multiply-adds a cycle at %.1f GHz): %.3f s\n", madds, ghz, bound);
    std::printf("eight simulations side by side: %.3f s  (%.2f x the bound)\n", b, b / bound);
    std::printf("pair by pair, compensated:      %.3f s  (%.2f x the bound; %.1f x the side-by-side time)\n", s,
                s / bound, s / b);
    std::printf("largest relative difference from the compensated sums: side by side %.2g, plain pair by pair %.2g\n",
                worst, plainWorst);
    return 0;
}
