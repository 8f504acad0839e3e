#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace velloran::app::detail {

// Blocks for LargeBufferAllocator: 2 MiB or more on 2 MiB-aligned transparent huge pages where
// the system offers them. Throws std::bad_alloc.
void* allocateLargeBuffer(std::size_t bytes);
void freeLargeBuffer(void* block, std::size_t bytes) noexcept;

// The allocator of the hair buffers, which a parallel loop fills completely right after they
// are sized. New elements are left default-initialised (not zeroed), so the loop is the first
// to touch their pages, and large blocks take huge pages. On a million strands, zeroing the
// vectors on one thread took longer than writing them on eight, and 4 KiB page faults cost
// more than the writes themselves.
template <class T>
struct LargeBufferAllocator {
    using value_type = T;

    LargeBufferAllocator() = default;
    template <class U>
    constexpr LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(allocateLargeBuffer(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { freeLargeBuffer(p, n * sizeof(T)); }

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T, class U>
constexpr bool operator==(const LargeBufferAllocator<T>&, const LargeBufferAllocator<U>&) {
    return true;
}

} // namespace velloran::app::detail
