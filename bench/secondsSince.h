#pragma once

#include <chrono>

namespace velloran::bench {

// Wall seconds from `start` to now, for benchmarks that time their own iterations.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace velloran::bench
