#pragma once

#include <cstdint>

namespace velloran::bench {

// Calls of operator new in the whole process so far, for benchmarks that show they allocate
// per task and not per strand. Linking allocationCounter.cpp replaces the global operator new.
uint64_t allocationCount();

} // namespace velloran::bench
