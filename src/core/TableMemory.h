// Memory for the cells of the run's tables. A run's tables hold up to about
// 1.7 MB of cells that start at +0 and are nearly all written; taken from the
// heap in pages of 4 KiB, each page costs a fault and a clearing of its own
// (about 1 ms for the largest tables). So the tables are carved from one
// cleared region of 2 MiB on a 2 MiB boundary, which the host may back with
// one large page (one fault, one clearing). When the region cannot be had or
// is used up, and in builds with the address sanitizer (which must see every
// table as a block of its own), the cells come cleared from the heap.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace vardelm {

// `bytes` bytes of +0, or nullptr when there is no memory.
void* takeTableMemory(std::size_t bytes) noexcept;
void giveBackTableMemory(void* memory, std::size_t bytes) noexcept;

// A standard allocator over that memory. A cell made without a value keeps
// the +0 it was handed over with (no second clearing).
template <class T>
struct TableAllocator {
    using value_type = T;
    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) noexcept {}
    T* allocate(const std::size_t count) {
        void* const memory = takeTableMemory(count * sizeof(T));
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* const memory, const std::size_t count) noexcept {
        giveBackTableMemory(memory, count * sizeof(T));
    }
    template <class U>
    void construct(U* const place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U* const place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
    template <class U>
    bool operator==(const TableAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace vardelm
