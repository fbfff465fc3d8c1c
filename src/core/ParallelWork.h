// Work handed to the threads of a run by the layers below the command line,
// which make no threads of their own.
#pragma once

#include <cstddef>
#include <functional>

namespace vardelm {

// Runs work(0) to work(count - 1), maybe several at once on the threads of
// the run; the first exception of an item is thrown again once all are
// done. `threads` says how many threads there are to share them. Without
// `run` the items run one after another on the calling thread.
struct ParallelWork {
    unsigned threads = 1;
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& work)> run;

    bool parallel() const { return threads > 1 && static_cast<bool>(run); }
};

// Runs the items on the threads of `work`, or in order on this thread.
inline void runItems(const ParallelWork& work, const std::size_t count, const std::function<void(std::size_t)>& item) {
    if (work.parallel()) {
        work.run(count, item);
        return;
    }
    for (std::size_t k = 0; k < count; ++k) item(k);
}

}  // namespace vardelm
