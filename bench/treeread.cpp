// Reading a tree file, as a run reads it: through the whole grammar on one
// thread, in one piece on one thread, and in pieces (the file in parts) on
// THREADS threads started for each call. The kinds alternate, ROUNDS times,
// and the medians and their ratios are printed; the trees read must agree.
//
// usage: treeread TREE [THREADS ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "KernelBench.h"
#include "companion/files/ParallelPieces.h"
#include "companion/tree/TreeFile.h"

using namespace vardelm;
using vardelm::bench::median;

namespace {}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: treeread TREE [THREADS ROUNDS]\n");
        return 2;
    }
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 15;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const TreeReading kinds[] = {{{}, 0, false}, {{}, 0, true}, {threadsOfTheirOwn(threads), 0, true}};
    const char* names[] = {"the whole grammar, 1 thread", "in one piece, 1 thread", "in pieces"};
    std::vector<double> seconds[3];
    Tree first;
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 3; ++k) {
            const auto start = std::chrono::steady_clock::now();
            Tree tree = readTreeFile(argv[1], kinds[k]);
            seconds[k].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (round == 0 && k == 0) {
                first = std::move(tree);
            } else if (tree.parent != first.parent || tree.branchLength != first.branchLength ||
                       tree.tipNames != first.tipNames) {
                std::fprintf(stderr, "treeread: %s gives another tree\n", names[k]);
                return 1;
            }
        }
    std::printf("reading %s (%zu tips)\n", argv[1], first.tipNames.size());
    const double grammar = median(seconds[0]);
    const double one = median(seconds[1]);
    const double all = median(seconds[2]);
    std::printf("  %-28s %8.1f ms\n", names[0], 1e3 * grammar);
    std::printf("  %-28s %8.1f ms  (%.1f x faster)\n", names[1], 1e3 * one, grammar / one);
    std::printf("  %s, %2u threads       %8.1f ms  (%.1f x the one piece)\n", names[2], threads, 1e3 * all, one / all);
    return 0;
}
