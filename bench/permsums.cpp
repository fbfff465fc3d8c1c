// The permutation test's own work, without reading or the rest of
// `vardelm analyse`: N species whose pairs fall at random into K classes
// (every pair in one), NSIM simulations of P permutations each, drawn and
// summed as analyse does it. Times the sums alone in each build of the kernel
// the processor runs, the drawing alone, and the whole test
// (randomPermutationPValues), each against the bound of the sums:
// pairs x simulations x permutations at the double multiply-adds a cycle the
// processor can issue (given) and its clock (given), as each pair of each
// permutation needs one. The runs alternate and the medians count.
//
// usage: permsums [N NSIM P K MADDS_PER_CYCLE GHZ REPEAT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "KernelBench.h"
#include "companion/study/PermutationP.h"
#include "companion/study/PermutedCrossProducts.h"
#include "companion/study/RandomStream.h"

using namespace vardelm;
using vardelm::bench::median;

namespace {

double seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const std::size_t nsim = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    const std::size_t p = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 999;
    const std::size_t k = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 10;
    const double madds = argc > 5 ? std::atof(argv[5]) : 8;
    const double ghz = argc > 6 ? std::atof(argv[6]) : 3.2;
    const int repeat = argc > 7 ? std::atoi(argv[7]) : 5;

    std::mt19937_64 random(2027);
    const std::vector<PartnerLists> lists = bench::randomPartnerLists(n, k, random);
    std::normal_distribution<double> normal(10.0, 2.0);
    std::vector<std::vector<double>> values(nsim, std::vector<double>(n));
    for (auto& v : values)
        for (double& x : v) x = normal(random);
    std::vector<PermutationRow> rows(n);
    for (PermutationRow& row : rows)
        for (double& x : row.lane) x = normal(random);
    const std::size_t blocks = nsim * ((p + kPermutationLanes - 1) / kPermutationLanes);

    const std::vector<PermutedSumsKernel> kernels = permutedSumsKernels();
    std::vector<std::vector<double>> kernelTimes(kernels.size());
    std::vector<double> drawTimes, wholeTimes;
    double sink = 0;
    for (int r = 0; r < repeat; ++r) {
        for (std::size_t i = 0; i < kernels.size(); ++i)
            kernelTimes[i].push_back(seconds([&] {
                double sums[kPermutationLanes];
                for (std::size_t b = 0; b < blocks; ++b)
                    for (const PartnerLists& c : lists) {
                        kernels[i].sums(c, rows.data(), sums);
                        sink += sums[b % kPermutationLanes];
                    }
            }));
        drawTimes.push_back(seconds([&] {
            std::vector<double> work(n);
            for (std::size_t s = 0; s < nsim; ++s) {
                RandomStream stream = randomStreamFor(1, s + 1);
                for (std::size_t j = 0; j < p; ++j)
                    drawPermutedValues(stream, values[s], work, &rows[0].lane[j % kPermutationLanes],
                                       kPermutationLanes);
            }
        }));
        wholeTimes.push_back(seconds([&] {
            for (std::size_t s = 0; s < nsim; ++s)
                sink += randomPermutationPValues(lists, values[s], p, 1, s + 1, Alternative::twoSided)[0].p;
        }));
    }
    const double pairCount = static_cast<double>(n) * static_cast<double>(n - 1) / 2;
    const double bound = pairCount * static_cast<double>(nsim) * static_cast<double>(p) / (madds * ghz * 1e9);
    std::printf(
        "permutation tests: %zu species (%.0f pairs), %zu simulations x %zu permutations, %zu classes, "
        "1 thread\n",
        n, pairCount, nsim, p, k);
    std::printf("bound (%.0f multiply-adds a cycle at %.1f GHz): %.3f s\n", madds, ghz, bound);
    for (std::size_t i = 0; i < kernels.size(); ++i) {
        const double t = median(kernelTimes[i]);
        std::printf("sums, %-8s %.3f s  (%.2f x the bound)\n", kernels[i].name, t, t / bound);
    }
    const double draw = median(drawTimes), whole = median(wholeTimes);
    std::printf("drawing:      %.3f s  (%.2f x the bound)\n", draw, draw / bound);
    std::printf("whole test:   %.3f s  (%.2f x the bound)\n", whole, whole / bound);
    return sink == 0.123 ? 1 : 0;
}
