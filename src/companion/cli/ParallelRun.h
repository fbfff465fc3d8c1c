// Runs work items 0 to count - 1 on the threads of one pool, made once for
// the whole run. Which thread runs an item never changes its result; the
// first exception thrown by any item is thrown again once all threads have
// stopped. When the system refuses a thread, the pool goes on with those
// that started (at least the calling thread).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "core/ParallelWork.h"

namespace vardelm {

// 0 means every core.
unsigned threadCount(unsigned requested);

class WorkerPool {
  public:
    // Starts up to `threads` - 1 helpers; the calling thread is the last.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The threads that run items: the helpers that started and the caller.
    unsigned size() const;

    // Runs the items on at most `threads` of the pool's threads (0: all of
    // them). An item that runs items itself runs them on its own thread.
    void run(std::size_t count, const std::function<void(std::size_t)>& work, unsigned threads = 0);

    struct State;

  private:
    std::unique_ptr<State> state;
};

// The pool of the whole run, started by the first call with `threads`
// threads (threadCount of it); later calls return the same pool.
WorkerPool& runPool(unsigned threads);

// Runs the items on at most `threads` threads of runPool(threads).
void runInParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

// The work of the pool of the whole run with `threads` threads, for the
// layers below the command line.
ParallelWork poolWork(unsigned threads);

}  // namespace vardelm
