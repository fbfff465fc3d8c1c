// The first pass over a table of values, as a run makes it: the outline of
// TABLE on one thread and on THREADS threads of the run's pool. The kinds
// alternate, ROUNDS times, and the medians and their ratio are printed; the
// outlines must agree.
//
// usage: tableread TABLE [THREADS ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "KernelBench.h"
#include "companion/cli/ParallelRun.h"
#include "companion/files/TableLines.h"

using namespace vardelm;
using vardelm::bench::median;

namespace {

bool sameOutline(const TableOutline& a, const TableOutline& b) {
    if (a.separator != b.separator || a.firstFields != b.firstFields || a.header != b.header ||
        a.firstLineNames != b.firstLineNames || a.blank != b.blank || a.lines.size() != b.lines.size())
        return false;
    for (std::size_t k = 0; k < a.lines.size(); ++k) {
        const TableLineSpan& x = a.lines[k];
        const TableLineSpan& y = b.lines[k];
        if (x.offset != y.offset || x.length != y.length || x.number != y.number || x.fields != y.fields ||
            x.plain != y.plain)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tableread TABLE [THREADS ROUNDS]\n");
        return 2;
    }
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 15;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const TableReading kinds[] = {TableReading{}, TableReading{poolWork(threads)}};
    std::vector<double> seconds[2];
    TableOutline first;
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 2; ++k) {
            const auto start = std::chrono::steady_clock::now();
            TableOutline outline = outlineTable(openInputText(argv[1]), argv[1], kinds[k]);
            seconds[k].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (round == 0 && k == 0) {
                first = std::move(outline);
            } else if (!sameOutline(outline, first)) {
                std::fprintf(stderr, "tableread: the outlines differ\n");
                return 1;
            }
        }
    const double one = median(seconds[0]);
    const double all = median(seconds[1]);
    std::printf("the first pass over %s (%zu lines)\n", argv[1], first.lines.size());
    std::printf("  1 thread     %8.1f ms\n", 1e3 * one);
    std::printf("  %2u threads   %8.1f ms  (%.1f x faster)\n", threads, 1e3 * all, one / all);
    return 0;
}
