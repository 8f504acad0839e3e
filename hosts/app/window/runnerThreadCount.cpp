/*
 * Works out a job's thread share: 8 hardware threads give 6, and 1 gives 0 by division, raised to
 * 1.
 */
#include "app/window/runnerThreadCount.h"

#include <algorithm>

namespace velloran::app {

uint64_t runnerThreadCount(unsigned hardwareThreads) {
    // Widened to 64 bits before multiplying, so the product cannot wrap.
    return std::max<uint64_t>(1, (3 * uint64_t(hardwareThreads)) / 4);
}

} // namespace velloran::app
