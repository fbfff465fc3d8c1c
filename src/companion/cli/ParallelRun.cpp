#include "companion/cli/ParallelRun.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vardelm {

unsigned threadCount(const unsigned requested) {
    if (requested > 0) return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

void runInParallel(const std::size_t count, const unsigned threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr first;
    std::mutex firstMutex;
    const auto worker = [&] {
        for (;;) {
            const std::size_t item = next.fetch_add(1);
            if (item >= count || stop.load()) return;
            try {
                work(item);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(firstMutex);
                if (!first) first = std::current_exception();
                stop.store(true);
            }
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>(threads, count) > 0 ? std::min<std::size_t>(threads, count) - 1 : 0;
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool) thread.join();
    if (first) std::rethrow_exception(first);
}

}  // namespace vardelm
