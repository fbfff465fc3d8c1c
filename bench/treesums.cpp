// The node path of `vardelm analyse --tree` alone, without reading any
// data: the classes of a tree (20 classes of equal width from 0 to just
// above twice its height, as bench/scale.sh chooses them) and the class sums
// of NSIM simulations of random values, first on one thread, then on
// THREADS threads taking groups of simulations as analyse does. Prints the
// setup time on one thread and on THREADS, the time a simulation on one
// thread (LANES of them side by side; analyse takes 8 up to about 150,000
// tips, 1 at a million), the time of all simulations on THREADS threads,
// the ratio of the two, the memory the classes and one thread's work hold,
// and the peak resident memory after the setup and at the end.
//
// usage: treesums TREE [NSIM THREADS LANES]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "companion/files/ParallelPieces.h"
#include "companion/study/ClassRules.h"
#include "companion/study/Deviations.h"
#include "companion/study/TreeClasses.h"
#include "companion/tree/PairDistance.h"
#include "companion/tree/TreeFile.h"

using namespace vardelm;

namespace {

double seconds(const std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

template <class T, class Allocator>
double megabytes(const std::vector<T, Allocator>& v) {
    return static_cast<double>(v.capacity() * sizeof(T)) / 1e6;
}

double classesMegabytes(const TreeClasses& c) {
    return megabytes(c.speciesAt) + megabytes(c.depthAt) + megabytes(c.rankAt) + megabytes(c.sortedDepth) +
           megabytes(c.meetings) + megabytes(c.childLo) + megabytes(c.earlierLowest) + megabytes(c.earlierHighest) +
           megabytes(c.walk) + megabytes(c.walkTips);
}

double workMegabytes(const TreeSumsWork& w) {
    return megabytes(w.prefix) + megabytes(w.fenwick) + megabytes(w.cellSums) + megabytes(w.ceiling);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: treesums TREE [NSIM THREADS LANES]\n");
        return 2;
    }
    const std::size_t nsim = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100;
    const unsigned threads = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 15;
    const std::size_t lanes = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : kTreeSimulationLanes;

    const Tree tree = readTreeFile(argv[1]);
    const std::size_t n = tree.tipNode.size();
    const std::vector<double> depth = nodeDepths(tree);
    double height = 0;
    for (const std::size_t t : tree.tipNode) height = std::max(height, depth[t]);
    std::vector<double> bounds;
    for (int k = 0; k <= 20; ++k) bounds.push_back(2 * height * 1.000001 * k / 20);
    const ClassLimits limits = ownClassLimits(bounds);
    std::vector<std::size_t> tipOfSpecies(n);
    for (std::size_t s = 0; s < n; ++s) tipOfSpecies[s] = s;
    const double before = peakMegabytes();

    auto start = std::chrono::steady_clock::now();
    const TreeClasses serial = treeClasses(tree, tipOfSpecies, limits);
    const double setupOne = seconds(start);
    start = std::chrono::steady_clock::now();
    const TreeClasses classes = treeClasses(tree, tipOfSpecies, limits, threadsOfTheirOwn(threads));
    const double setup = seconds(start);
    for (std::size_t k = 0; k < classes.sorting.classes.size(); ++k) {
        const DistanceClass& a = serial.sorting.classes[k];
        const DistanceClass& b = classes.sorting.classes[k];
        if (a.pairs != b.pairs || a.s2 != b.s2 || !(a.meanDistance == b.meanDistance || a.pairs == 0)) {
            std::fprintf(stderr, "treesums: class %zu differs between the setups on 1 and %u threads\n", k, threads);
            return 1;
        }
    }
    const double setupPeak = peakMegabytes();
    std::size_t spread = 0;
    for (const TreeMeeting& m : classes.meetings) spread += m.spread;

    std::mt19937_64 random(2027);
    std::normal_distribution<double> normal(10.0, 2.0);
    std::vector<Deviations> deviations(nsim);
    std::vector<double> values(n);
    for (Deviations& d : deviations) {
        for (double& v : values) v = normal(random);
        d = deviationsOf(values.data(), n);
    }

    // One group on one thread.
    const std::size_t group = std::min({nsim, lanes, kTreeSimulationLanes});
    TreeSumsWork work;
    start = std::chrono::steady_clock::now();
    std::vector<std::vector<double>> sums = treeCrossProductSums(classes, deviations.data(), group, work);
    const double one = seconds(start) / static_cast<double>(group);

    // All simulations on `threads` threads, in groups small enough to give
    // every thread one, as analyse makes them.
    const std::size_t share = std::clamp<std::size_t>((nsim + threads - 1) / threads, 1, group);
    std::vector<std::vector<double>> all(nsim);
    std::atomic<std::size_t> next{0};
    start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            TreeSumsWork own;
            for (;;) {
                const std::size_t first = next.fetch_add(share);
                if (first >= nsim) return;
                const std::size_t size = std::min(share, nsim - first);
                std::vector<std::vector<double>> s = treeCrossProductSums(classes, deviations.data() + first, size, own);
                for (std::size_t j = 0; j < size; ++j) all[first + j] = std::move(s[j]);
            }
        });
    for (std::thread& t : pool) t.join();
    const double parallel = seconds(start);
    for (std::size_t j = 0; j < group; ++j)
        if (all[j] != sums[j]) {
            std::fprintf(stderr, "treesums: the sums of simulation %zu differ between the runs\n", j);
            return 1;
        }

    std::printf("%zu tips, %zu of %zu meetings spread, %zu cells\n", n, spread, classes.meetings.size(),
                classes.cells.edges.size() + 1);
    std::printf("setup, 1 thread:             %8.3f s\n", setupOne);
    std::printf("setup, %2u threads:           %8.3f s  (peak %6.0f MB, %6.0f MB before)\n", threads, setup, setupPeak,
                before);
    std::printf("a simulation on 1 thread:    %8.4f s  (%zu side by side)\n", one, group);
    std::printf("the classes hold %.0f MB; the work of a thread %.0f MB\n", classesMegabytes(classes),
                workMegabytes(work));
    std::printf("%zu simulations, %2u threads: %8.3f s  (%.1f x one thread; peak %6.0f MB)\n", nsim, threads,
                parallel, one * static_cast<double>(nsim) / parallel, peakMegabytes());
    return 0;
}
