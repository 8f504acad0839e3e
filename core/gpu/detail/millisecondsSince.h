#pragma once

#include <chrono>

namespace velloran::gpu::detail {

// The milliseconds from `start` to now, for the engine's timings.
inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace velloran::gpu::detail
