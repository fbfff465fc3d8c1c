// The worker pool of a run: every item run once whatever the threads and
// however quickly rounds follow each other, the first exception thrown
// again, items that run items, and the same pool for the whole run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "companion/cli/ParallelRun.h"

namespace {

using vardelm::WorkerPool;

TEST(WorkerPool, EveryItemOnceForAnyThreadCountAndRound) {
    for (const unsigned threads : {1u, 2u, 7u}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.size(), threads);
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{1000}}) {
            for (const unsigned used : {0u, 1u, 3u}) {
                std::vector<std::atomic<int>> runs(count);
                pool.run(
                    count, [&](const std::size_t item) { ++runs[item]; }, used);
                for (std::size_t item = 0; item < count; ++item)
                    ASSERT_EQ(runs[item].load(), 1) << threads << " " << count << " " << used << " " << item;
            }
        }
    }
}

// Rounds one right after another, of other sizes and other numbers of
// threads, and rounds after a pause long enough for the helpers to sleep:
// a helper late for a round never runs an item of the next one.
TEST(WorkerPool, RoundsInQuickSuccessionAndAfterPauses) {
    WorkerPool pool(6);
    std::vector<std::atomic<int>> runs(64);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t count = 1 + static_cast<std::size_t>(round * 7 % 64);
        const unsigned used = static_cast<unsigned>(round % 7);
        if (round % 2000 == 1999) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pool.run(
            count, [&](const std::size_t item) { ++runs[item]; }, used);
        for (std::size_t item = 0; item < count; ++item) ASSERT_EQ(runs[item].exchange(0), 1) << round << " " << item;
    }
}

TEST(WorkerPool, FirstExceptionThrownAgainAndThePoolServesOn) {
    WorkerPool pool(4);
    EXPECT_THROW(pool.run(100,
                          [](const std::size_t item) {
                              if (item % 10 == 3) throw std::runtime_error("item " + std::to_string(item));
                          }),
                 std::runtime_error);
    std::atomic<std::size_t> sum{0};
    pool.run(100, [&](const std::size_t item) { sum += item; });
    EXPECT_EQ(sum.load(), 4950u);
}

TEST(WorkerPool, ItemsRunningItemsAndOnePoolForTheRun) {
    WorkerPool pool(3);
    std::atomic<std::size_t> inner{0};
    pool.run(6, [&](std::size_t) { pool.run(10, [&](std::size_t) { ++inner; }); });
    EXPECT_EQ(inner.load(), 60u);
    EXPECT_EQ(&vardelm::runPool(2), &vardelm::runPool(5));
    std::atomic<std::size_t> count{0};
    vardelm::runInParallel(50, 5, [&](std::size_t) { ++count; });
    EXPECT_EQ(count.load(), 50u);
}

}  // namespace
