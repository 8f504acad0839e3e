#pragma once

#include "strands/parallelFor.h"

#include <cstdint>

namespace velloran::bench {

// Sets the thread count for one benchmark: 0 means every hardware thread. The count
// VELLORAN_THREADS names (or the default pool) comes back at the end of the scope.
class ThreadScope {
public:
    explicit ThreadScope(int64_t threads) {
        setThreadCount(threads == 0 ? hardwareThreadCount() : static_cast<std::size_t>(threads));
    }
    ~ThreadScope() { setThreadCount(threadCountFromEnvironment()); }
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;
};

} // namespace velloran::bench
