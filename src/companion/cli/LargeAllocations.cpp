// The program's allocation of memory, as the standard one, but asking for
// large pages for every block of many megabytes (a study's values, a tree's
// arrays and classes) and for every block asked to begin on a large page
// (the work of each thread). The threads that write such tables side by
// side then find their memory in a few steps of 2 MiB rather than in one
// for every 4 KiB, each of which holds up the others, and the process gives
// it back at its end as quickly. Linked into `vardelm` alone.
#include <algorithm>
#include <cstddef>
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

constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kManyMegabytes = std::size_t{8} << 20;

// A block on a boundary of `boundary` bytes, in large pages when it begins
// on one (a block a thread keeps and passes over again and again) or holds
// many megabytes; a block of many megabytes begins on a large page, so
// that all of it but its last part lies in large pages.
void* allocated(const std::size_t size, std::size_t boundary) {
    if (size >= kManyMegabytes) boundary = std::max(boundary, kLargePage);
    const bool plain = boundary <= alignof(std::max_align_t);
    boundary = std::max(boundary, sizeof(void*));
    for (;;) {
        void* memory = nullptr;
        if (plain ? (memory = std::malloc(size == 0 ? 1 : size)) != nullptr
                  : ::posix_memalign(&memory, boundary, size == 0 ? 1 : size) == 0) {
            vardelm::adviseLargePages(memory, static_cast<char*>(memory) + size,
                                      boundary >= kLargePage ? kLargePage : kManyMegabytes);
            return memory;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(const std::size_t size) { return allocated(size, alignof(std::max_align_t)); }
void* operator new[](const std::size_t size) { return allocated(size, alignof(std::max_align_t)); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void* operator new(const std::size_t size, const std::align_val_t alignment) {
    return allocated(size, static_cast<std::size_t>(alignment));
}
void* operator new[](const std::size_t size, const std::align_val_t alignment) {
    return allocated(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

#endif
