#include "host/HostMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace vardelm {

namespace {

// Advises the system of the pages that lie wholly within [begin, end).
void advisePages(const void* begin, const void* end, const int advice) {
    const long size = ::sysconf(_SC_PAGESIZE);
    if (size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(size);
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) / page * page;
    // A refused advice changes nothing that is kept.
    if (first < last) ::madvise(static_cast<char*>(const_cast<void*>(begin)) + (first - start), last - first, advice);
}

}  // namespace

void releasePages(const void* begin, const void* end) { advisePages(begin, end, MADV_DONTNEED); }

void adviseLargePages(const void* begin, const void* end, const std::size_t smallest) {
#ifdef MADV_HUGEPAGE
    if (reinterpret_cast<std::uintptr_t>(end) - reinterpret_cast<std::uintptr_t>(begin) >= smallest)
        advisePages(begin, end, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)end;
    (void)smallest;
#endif
}

}  // namespace vardelm
