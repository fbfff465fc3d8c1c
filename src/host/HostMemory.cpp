#include "host/HostMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace vardelm {

void releasePages(const void* begin, const void* end) {
    const long size = ::sysconf(_SC_PAGESIZE);
    if (size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(size);
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) / page * page;
    // A failure only leaves the memory held.
    if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace vardelm
