/*
 * Converts seconds to a whole frame and a remainder, ruling out NaN and large values before the
 * cast to int32_t.
 */
#include "session/splitFrame.h"

#include "strands/frameRate.h"

#include <cmath>

namespace velloran {

namespace {

constexpr double frameLimit = 1073741824.0; // 2^30

} // namespace

int32_t splitFrame(double time, double framesPerSecond, double* fraction) {
    if (fraction)
        *fraction = 0.0;
    const double f = secondsToFrames(time, framesPerSecond);
    if (std::isnan(f))
        return static_cast<int32_t>(-frameLimit);
    // The nudge makes 23.9999995 frame 24; rest is then negative, so the fraction stays 0.
    const double whole = std::floor(f + 1e-6);
    if (whole <= -frameLimit)
        return static_cast<int32_t>(-frameLimit);
    if (whole >= frameLimit)
        return static_cast<int32_t>(frameLimit);
    const double rest = f - whole;
    if (fraction && rest >= 1e-6)
        *fraction = rest;
    return static_cast<int32_t>(whole);
}

} // namespace velloran
