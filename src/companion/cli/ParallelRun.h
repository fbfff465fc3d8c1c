// Runs work items 0 to count - 1 on several threads. Which thread runs an
// item never changes its result; the first exception thrown by any item is
// thrown again once all threads have stopped.
#pragma once

#include <cstddef>
#include <functional>

namespace vardelm {

// 0 means every core.
unsigned threadCount(unsigned requested);

void runInParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

}  // namespace vardelm
