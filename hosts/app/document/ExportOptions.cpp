/*
 * Counts the frame samples of an export range, guarding against rounding and oversized results.
 */
#include "app/document/ExportOptions.h"

#include <cmath>

namespace velloran::app {

uint64_t ExportOptions::frameCount() const {
    if (!(frameStep > 0.0) || frameEnd < frameStart)
        return 1;
    // From 0 to 0.3 by 0.1 the division gives 2.9999999999999996; the added 1e-6 lifts it to 3
    // steps, so 4 samples.
    const double steps = std::floor((frameEnd - frameStart) / frameStep + 1e-6);
    constexpr double mostFrames = 9007199254740992.0; // 2^53
    if (!(steps >= 0.0))
        return 1;
    if (steps + 1.0 >= mostFrames)
        return static_cast<uint64_t>(mostFrames);
    return static_cast<uint64_t>(steps) + 1;
}

} // namespace velloran::app
