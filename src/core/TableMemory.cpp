#include "core/TableMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace vardelm {

namespace {

// The address sanitizer must see every table as a block of its own.
#if defined(__SANITIZE_ADDRESS__)
#define VARDELM_TABLE_REGION 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARDELM_TABLE_REGION 0
#endif
#endif
#ifndef VARDELM_TABLE_REGION
#define VARDELM_TABLE_REGION 1
#endif

#if VARDELM_TABLE_REGION
constexpr std::size_t kRegionBytes = std::size_t{2} << 20;
constexpr std::size_t kBlockAlignment = 64;

// The region, taken at the first table. Blocks are handed out one after the
// other; once every block is back, the used part is cleared again (given back
// to the host, which hands it over as +0) when the next block is asked for,
// and handed out anew. A run gives its tables back only as it ends, when
// there is nothing to clear for.
struct Region {
    std::mutex guard;
    bool tried = false;
    char* start = nullptr;
    std::size_t used = 0;
    std::size_t blocksOut = 0;
    bool allBack = false;  // every block handed out is back
};

Region& region() {
    static Region shared;
    return shared;
}

char* mapRegion() {
    // Twice the size, so that a whole aligned region lies inside; the rest
    // goes back at once.
    const std::size_t mapped = 2 * kRegionBytes;
    void* const memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (base + kRegionBytes - 1) & ~(std::uintptr_t{kRegionBytes} - 1);
    if (aligned > base) ::munmap(memory, aligned - base);
    const std::uintptr_t end = base + mapped;
    if (end > aligned + kRegionBytes)
        ::munmap(reinterpret_cast<void*>(aligned + kRegionBytes), end - aligned - kRegionBytes);
    auto* const start = reinterpret_cast<char*>(aligned);
    ::madvise(start, kRegionBytes, MADV_HUGEPAGE);  // a hint: without it the region is still cleared memory
    return start;
}

bool inRegion(const Region& shared, const void* memory) {
    const auto* const byte = static_cast<const char*>(memory);
    return shared.start != nullptr && byte >= shared.start && byte < shared.start + kRegionBytes;
}

#endif

}  // namespace

void* takeTableMemory(const std::size_t bytes) noexcept {
#if VARDELM_TABLE_REGION
    {
        Region& shared = region();
        const std::lock_guard<std::mutex> lock(shared.guard);
        if (!shared.tried) {
            shared.tried = true;
            shared.start = mapRegion();
        }
        const std::size_t rounded = (bytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
        if (shared.allBack) {
            ::madvise(shared.start, shared.used, MADV_DONTNEED);
            shared.used = 0;
            shared.allBack = false;
        }
        if (shared.start != nullptr && rounded > 0 && rounded <= kRegionBytes - shared.used) {
            char* const block = shared.start + shared.used;
            shared.used += rounded;
            ++shared.blocksOut;
            return block;
        }
    }
#endif
    return std::calloc(bytes > 0 ? bytes : 1, 1);
}

void giveBackTableMemory(void* const memory, std::size_t) noexcept {
    if (memory == nullptr) return;
#if VARDELM_TABLE_REGION
    {
        Region& shared = region();
        const std::lock_guard<std::mutex> lock(shared.guard);
        if (inRegion(shared, memory)) {
            if (--shared.blocksOut == 0) shared.allBack = true;
            return;
        }
    }
#endif
    std::free(memory);
}

}  // namespace vardelm
