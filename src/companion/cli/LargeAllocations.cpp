// The program's allocation of memory, as the standard one, but asking for
// large pages for every block of many megabytes (a study's values, a tree's
// arrays and classes, the work of each thread). The threads that write such
// tables side by side then find their memory in a few steps of 2 MiB rather
// than in one for every 4 KiB, each of which holds up the others, and the
// process gives it back at its end as quickly. Linked into `vardelm` alone.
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

}  // namespace

void* operator new(const std::size_t size) { return allocated(size); }
void* operator new[](const std::size_t size) { return allocated(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

#endif
