// The work arrays of the items of a round that run at once, lent by
// number: an item takes one of `count` numbers, waiting while all are out,
// and gives it back when it is done (LentWork gives it back however the item
// ends), so that the arrays of `count` of them can be laid out once, side
// by side, for all the items of the round.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace vardelm {

struct WorkLender {
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<std::size_t> free;  // the numbers not lent

    explicit WorkLender(const std::size_t count) {
        for (std::size_t k = count; k-- > 0;) free.push_back(k);
    }

    std::size_t take() {
        std::unique_lock<std::mutex> lock(mutex);
        returned.wait(lock, [&] { return !free.empty(); });
        const std::size_t lent = free.back();
        free.pop_back();
        return lent;
    }

    void giveBack(const std::size_t lent) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            free.push_back(lent);
        }
        returned.notify_one();
    }
};

struct LentWork {
    WorkLender& lender;
    const std::size_t number;

    explicit LentWork(WorkLender& from) : lender(from), number(from.take()) {}
    ~LentWork() { lender.giveBack(number); }
    LentWork(const LentWork&) = delete;
    LentWork& operator=(const LentWork&) = delete;
};

}  // namespace vardelm
