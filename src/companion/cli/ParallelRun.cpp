#include "companion/cli/ParallelRun.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

struct WorkerPool::State {
    std::mutex mutex;
    std::condition_variable wake;      // helpers: a new round or the end
    std::condition_variable finished;  // the caller: no helper runs items of the round any more
    std::vector<std::thread> helpers;
    std::uint64_t round = 0;
    bool ending = false;
    // The round being run.
    const std::function<void(std::size_t)>* work = nullptr;
    std::size_t count = 0;
    unsigned helpersWanted = 0;
    // Helpers join a round only while it is open and its items are not all
    // taken; the caller waits for those that joined, never for a helper
    // that has not woken yet (on a busy machine it may wait long for a core).
    bool open = false;
    unsigned helpersBusy = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr first;

    void runItems() {
        for (;;) {
            const std::size_t item = next.fetch_add(1);
            if (item >= count || stop.load()) return;
            try {
                (*work)(item);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!first) first = std::current_exception();
                stop.store(true);
            }
        }
    }

    void helperLoop(const unsigned index) {
        insidePool = true;
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return ending || (open && round != seen); });
            if (ending) return;
            seen = round;
            if (index >= helpersWanted || next.load() >= count) continue;
            ++helpersBusy;
            lock.unlock();
            runItems();
            lock.lock();
            if (--helpersBusy == 0) finished.notify_one();
        }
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
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->ending = true;
    }
    state->wake.notify_all();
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
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->work = &work;
        state->count = count;
        state->next.store(0);
        state->stop.store(false);
        state->first = nullptr;
        state->helpersWanted = helpers;
        state->helpersBusy = 0;
        state->open = true;
        ++state->round;
    }
    state->wake.notify_all();
    insidePool = true;
    state->runItems();
    insidePool = false;
    std::unique_lock<std::mutex> lock(state->mutex);
    state->finished.wait(lock, [&] { return state->helpersBusy == 0; });
    state->open = false;
    state->work = nullptr;
    if (state->first) {
        const std::exception_ptr first = state->first;
        state->first = nullptr;
        lock.unlock();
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
