#include "companion/cli/ParallelRun.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vardelm {

namespace {

// Set on the pool's threads while they run items, so that items running
// items do not wait for threads that are busy with them.
thread_local bool insidePool = false;

}  // namespace

unsigned threadCount(const unsigned requested) {
    if (requested > 0) return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

// A round of items is handed to the helpers by a counter of rounds, which
// they watch for a while before they sleep: a run goes from one round to
// the next many times a second (a million tips: about 200 rounds), and a
// helper woken from sleep for each would hold up every round by the time
// the system takes to wake fifteen threads one after another.
struct WorkerPool::State {
    std::vector<std::thread> helpers;
    std::atomic<std::uint32_t> round{0};
    std::atomic<bool> ending{false};
    // The round being run, written by the caller before it counts the round
    // and kept until every helper that joined it is done.
    const std::function<void(std::size_t)>* work = nullptr;
    std::size_t count = 0;
    unsigned helpersWanted = 0;
    // Helpers join a round only while it is open; the caller waits for those
    // that joined, never for a helper that has not woken yet (on a busy
    // machine it may wait long for a core).
    std::atomic<bool> open{false};
    std::atomic<unsigned> busy{0};
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failure;
    std::exception_ptr first;

    void runItems() {
        for (;;) {
            const std::size_t item = next.fetch_add(1);
            if (item >= count || stop.load()) return;
            try {
                (*work)(item);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failure);
                if (!first) first = std::current_exception();
                stop.store(true);
            }
        }
    }

    // The round after `seen`, or the end: watched for a while, then slept on.
    std::uint32_t nextRound(const std::uint32_t seen) const {
        for (int spin = 0; spin < kWatchedSpins; ++spin) {
            const std::uint32_t now = round.load();
            if (now != seen) return now;
            pauseBriefly();
        }
        for (;;) {
            round.wait(seen);
            const std::uint32_t now = round.load();
            if (now != seen) return now;
        }
    }

    void leave() {
        if (busy.fetch_sub(1) == 1) busy.notify_one();
    }

    void helperLoop(const unsigned index) {
        insidePool = true;
        std::uint32_t seen = 0;
        for (;;) {
            seen = nextRound(seen);
            if (ending.load()) return;
            busy.fetch_add(1);
            // Joined only while the round it saw is still open; the caller
            // changes nothing of a round until every helper has left it.
            if (!open.load() || round.load() != seen) {
                leave();
                continue;
            }
            if (index < helpersWanted && next.load() < count) runItems();
            leave();
        }
    }

    // Until every helper that joined the round has left it.
    void awaitHelpers() const {
        for (int spin = 0; spin < kWatchedSpins; ++spin) {
            if (busy.load() == 0) return;
            pauseBriefly();
        }
        for (unsigned now; (now = busy.load()) != 0;) busy.wait(now);
    }

    static constexpr int kWatchedSpins = 1 << 12;

    static void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
};

WorkerPool::WorkerPool(const unsigned threads) : state(std::make_unique<State>()) {
    const unsigned wanted = threads > 0 ? threads - 1 : 0;
    state->helpers.reserve(wanted);
    for (unsigned t = 0; t < wanted; ++t) {
        try {
            state->helpers.emplace_back([this, t] { state->helperLoop(t); });
        } catch (const std::system_error&) {
            break;  // the threads that started do the work
        } catch (const std::bad_alloc&) {
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    state->ending.store(true);
    state->round.fetch_add(1);
    state->round.notify_all();
    for (std::thread& helper : state->helpers) helper.join();
}

unsigned WorkerPool::size() const { return static_cast<unsigned>(state->helpers.size()) + 1; }

void WorkerPool::run(const std::size_t count, const std::function<void(std::size_t)>& work, const unsigned threads) {
    if (count == 0) return;
    const unsigned most = threads == 0 ? size() : std::min(threads, size());
    const auto helpers = static_cast<unsigned>(insidePool ? 0 : std::min<std::size_t>(most, count) - 1);
    if (helpers == 0) {
        for (std::size_t item = 0; item < count; ++item) work(item);
        return;
    }
    state->work = &work;
    state->count = count;
    state->next.store(0);
    state->stop.store(false);
    state->first = nullptr;
    state->helpersWanted = helpers;
    state->open.store(true);
    state->round.fetch_add(1);
    state->round.notify_all();
    insidePool = true;
    state->runItems();
    insidePool = false;
    state->open.store(false);
    state->awaitHelpers();
    state->work = nullptr;
    if (state->first) {
        const std::exception_ptr first = state->first;
        state->first = nullptr;
        std::rethrow_exception(first);
    }
}

WorkerPool& runPool(const unsigned threads) {
    // Never ended: at the end of the run its helpers wait for work, and the
    // system ends them with the process at once, which spares joining each
    // one and each giving its memory back page by page while the others
    // still run.
    static WorkerPool& pool = *new WorkerPool(threadCount(threads));
    return pool;
}

void runInParallel(const std::size_t count, const unsigned threads, const std::function<void(std::size_t)>& work) {
    runPool(threads).run(count, work, threadCount(threads));
}

ParallelWork poolWork(const unsigned threads) {
    WorkerPool& pool = runPool(threads);
    const unsigned used = std::min(pool.size(), threadCount(threads));
    return {used, [&pool, used](const std::size_t count, const std::function<void(std::size_t)>& work) {
                pool.run(count, work, used);
            }};
}

}  // namespace vardelm
