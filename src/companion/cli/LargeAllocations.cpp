// The program's allocation of memory, as the standard one, but asking for
// large pages for every block of many megabytes (a study's values, a tree's
// arrays and classes) and for every block asked to begin on a large page
// (the work of each thread). The threads that write such tables side by
// side then find their memory in a few steps of 2 MiB rather than in one
// for every 4 KiB, each of which holds up the others, and the process gives
// it back at its end as quickly. Linked into `vardelm` alone.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "host/HostMemory.h"

// The sanitizers bring their own allocation, which this would hide.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VARDELM_SANITIZED_ALLOCATION
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VARDELM_SANITIZED_ALLOCATION
#endif

#ifndef VARDELM_SANITIZED_ALLOCATION

namespace {

void* allocated(const std::size_t size) {
    for (;;) {
        if (void* memory = std::malloc(size == 0 ? 1 : size)) {
            vardelm::adviseLargePages(memory, static_cast<char*>(memory) + size);
            return memory;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

// A block asked to begin on a large page is one a thread keeps and passes
// over again and again: it is given in large pages from the first one on.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

void* alignedAllocated(const std::size_t size, const std::align_val_t alignment) {
    const std::size_t boundary = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    for (;;) {
        void* memory = nullptr;
        if (::posix_memalign(&memory, boundary, size == 0 ? 1 : size) == 0) {
            vardelm::adviseLargePages(memory, static_cast<char*>(memory) + size,
                                      boundary >= kLargePage ? kLargePage : std::size_t{8} << 20);
            return memory;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(const std::size_t size) { return allocated(size); }
void* operator new[](const std::size_t size) { return allocated(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void* operator new(const std::size_t size, const std::align_val_t alignment) {
    return alignedAllocated(size, alignment);
}
void* operator new[](const std::size_t size, const std::align_val_t alignment) {
    return alignedAllocated(size, alignment);
}
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

#endif
