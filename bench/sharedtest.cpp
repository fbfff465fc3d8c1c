// One simulation's permutation test in the process alone, without reading or
// the rest of `vardelm analyse`: N species whose pairs fall at random into K
// classes (every pair in one), P permutations, on 1 thread and on T threads
// of the run's pool, the permutations shared out over them. The runs
// alternate and the medians count; the counts of the two must be the same.
//
// usage: sharedtest [N P K T REPEAT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "KernelBench.h"
#include "companion/cli/ParallelRun.h"
#include "companion/study/PermutationP.h"

using namespace vardelm;
using vardelm::bench::median;

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const std::uint64_t p = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 9999;
    const std::size_t k = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 10;
    const unsigned threads = argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 0;
    const int repeat = argc > 5 ? std::atoi(argv[5]) : 21;

    std::mt19937_64 random(2027);
    const std::vector<PartnerLists> lists = bench::randomPartnerLists(n, k, random);
    std::normal_distribution<double> normal(10.0, 2.0);
    std::vector<double> values(n);
    for (double& x : values) x = normal(random);

    const ParallelWork work = poolWork(threads);
    std::vector<double> one, shared;
    bool same = true;
    const auto seconds = [&](const ParallelWork& on, std::vector<PermutationResult>& results) {
        const auto start = std::chrono::steady_clock::now();
        results = randomPermutationPValues(lists, values, p, 1, 1, Alternative::twoSided, {}, on);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int r = 0; r < repeat; ++r) {
        std::vector<PermutationResult> a, b;
        one.push_back(seconds({}, a));
        shared.push_back(seconds(work, b));
        for (std::size_t c = 0; c < k; ++c) same = same && a[c].asExtreme == b[c].asExtreme;
    }
    const double t1 = median(one), tn = median(shared);
    std::printf(
        "one test alone, %zu species x %llu permutations x %zu classes: 1 thread %.2f ms, %u threads %.2f ms "
        "(%.1f x); counts %s\n",
        n, static_cast<unsigned long long>(p), k, t1 * 1e3, work.threads, tn * 1e3, t1 / tn,
        same ? "alike" : "DIFFERENT");
    return same ? 0 : 1;
}
