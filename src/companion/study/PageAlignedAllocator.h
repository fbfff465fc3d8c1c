// An allocator of blocks that begin on a boundary of 2 MiB, the size of a
// large page. A table that a thread keeps for the whole run and passes over
// again and again (the prefix sums and Fenwick nodes of its walks) then
// lies in whole large pages wherever the program asks the system for them,
// rather than in thousands of small ones that each walk and the end of the
// process step through one by one.
#pragma once

#include <cstddef>
#include <new>

namespace vardelm {

inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

template <class T>
struct PageAlignedAllocator {
    using value_type = T;

    PageAlignedAllocator() = default;
    template <class U>
    PageAlignedAllocator(const PageAlignedAllocator<U>&) noexcept {}

    // A block smaller than a large page is an ordinary one.
    T* allocate(const std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        if (n * sizeof(T) < kLargePageBytes) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{kLargePageBytes}));
    }
    void deallocate(T* block, const std::size_t n) noexcept {
        if (n * sizeof(T) < kLargePageBytes)
            ::operator delete(block);
        else
            ::operator delete (block, std::align_val_t{kLargePageBytes});
    }

    template <class U>
    bool operator==(const PageAlignedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace vardelm
