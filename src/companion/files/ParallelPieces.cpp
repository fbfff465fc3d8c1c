/*
 * Spreads numbered pieces of work over threads and makes failure repeatable: each piece's
 * exception is held in its own slot, and the lowest-numbered one is thrown after all pieces have
 * run. The work is shared out through one atomic counter, from which the caller takes items too.
 */
#include "companion/files/ParallelPieces.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace vardelm {

void forEachPiece(const std::size_t count, const ParallelWork& work, const std::function<void(std::size_t)>& piece) {
    std::vector<std::exception_ptr> failures(count);
    // An exception leaving a helper's thread function would end the program, so it is caught here;
    // every k has its own slot, so no lock is needed.
    const std::function<void(std::size_t)> guarded = [&](const std::size_t k) {
        try {
            piece(k);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    if (work.parallel() && count > 1)
        work.run(count, guarded);
    else
        for (std::size_t k = 0; k < count; ++k) guarded(k);
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

ParallelWork threadsOfTheirOwn(const unsigned threads) {
    return {threads, [threads](const std::size_t count, const std::function<void(std::size_t)>& item) {
                std::atomic<std::size_t> next{0};
                const auto take = [&] {
                    for (std::size_t k; (k = next.fetch_add(1)) < count;) item(k);
                };
                std::vector<std::thread> helpers;
                // The caller counts as one thread: 4 threads and 3 items start 2 helpers.
                for (unsigned t = 1; t < threads && t < count; ++t) {
                    try {
                        helpers.emplace_back(take);
                    } catch (const std::system_error&) {
                        break;  // the items are taken by the threads that started
                    }
                }
                take();
                for (std::thread& helper : helpers) helper.join();
            }};
}

}  // namespace vardelm
