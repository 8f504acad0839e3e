#include "allocationCount.h"

#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t allocations = 0;

} // namespace

namespace velloran::testkit {

uint64_t threadAllocations() { return allocations; }

} // namespace velloran::testkit

// The array forms of the standard library call these.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// Released through the plain delete above (std::stable_sort's buffer is one), so it must come
// from the same heap; a sanitizer's own version would not.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
