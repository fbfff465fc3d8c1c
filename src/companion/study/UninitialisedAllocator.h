// An allocator whose elements made without a value are left as they are,
// so that a large vector of numbers is sized without its memory being
// written: the system then finds its pages only as they are first written,
// and a vector filled bit by bit grows in memory as it is filled.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace vardelm {

template <class T, class Base = std::allocator<T>>
struct UninitialisedAllocator : Base {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
    };

    using Base::Base;
    UninitialisedAllocator() = default;
    template <class U, class B>
    UninitialisedAllocator(const UninitialisedAllocator<U, B>& other) noexcept : Base(other) {}

    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        std::allocator_traits<Base>::construct(static_cast<Base&>(*this), place, std::forward<Arguments>(arguments)...);
    }
};

}  // namespace vardelm
