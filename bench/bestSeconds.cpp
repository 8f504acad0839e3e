/*
 * Times repeated calls on the steady clock under a temporary thread count, keeping the minimum.
 */
#include "bestSeconds.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <chrono>

namespace velloran::bench {

double bestSeconds(std::size_t threads, const std::function<void()>& work, int runs) {
    setThreadCount(threads);
    // The first real timing replaces this; with runs zero or negative, 1e30 itself is returned.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    setThreadCount(0);
    return best;
}

} // namespace velloran::bench
