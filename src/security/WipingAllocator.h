#pragma once
// An allocator that clears memory before giving it back, for containers that
// hold key material: a freed key block must not linger in the heap.
#include <cstddef>
#include <memory>
#include <string.h>  // explicit_bzero

namespace qwsec {

template <class T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() noexcept = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* pointer, std::size_t count) noexcept {
        explicit_bzero(pointer, count * sizeof(T));
        std::allocator<T>().deallocate(pointer, count);
    }

    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace qwsec
