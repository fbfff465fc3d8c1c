// Work shared out as the run's threads share it, for the tests of work that
// must not depend on how: on threads of its own, or one item after another
// in reverse order, as if on several threads.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/ParallelWork.h"

namespace vardelm::testing {

// Work run on `threads` threads of its own, each taking the next item; the
// first exception of an item is thrown again once all have stopped.
inline ParallelWork onThreads(const unsigned threads) {
    return {threads, [threads](std::size_t count, const std::function<void(std::size_t)>& item) {
                std::atomic<std::size_t> next{0};
                std::mutex mutex;
                std::exception_ptr first;
                const auto take = [&] {
                    for (std::size_t k; (k = next++) < count;) {
                        try {
                            item(k);
                        } catch (...) {
                            const std::lock_guard<std::mutex> lock(mutex);
                            if (!first) first = std::current_exception();
                            next = count;
                        }
                    }
                };
                std::vector<std::thread> helpers;
                for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(take);
                take();
                for (std::thread& helper : helpers) helper.join();
                if (first) std::rethrow_exception(first);
            }};
}

// Work shared out as among `threads` threads, run on this one, the last item first.
inline ParallelWork inReverse(const unsigned threads) {
    return {threads, [](std::size_t count, const std::function<void(std::size_t)>& item) {
                for (std::size_t k = count; k-- > 0;) item(k);
            }};
}

}  // namespace vardelm::testing
