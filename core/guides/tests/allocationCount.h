#pragma once

#include <cstdint>

namespace velloran::testkit {

// Heap allocations (operator new) the calling thread has made so far. The test binary
// replaces the global operator new to count them.
uint64_t threadAllocations();

// Heap allocations the calling thread makes while f runs.
template <class F>
uint64_t allocationsDuring(const F& f) {
    const uint64_t before = threadAllocations();
    f();
    return threadAllocations() - before;
}

} // namespace velloran::testkit
