/*
 * Rounds a time converted to frames: 2.5 frames give 3, -2.5 give -3.
 */
#include "app/panels/nearestFrame.h"

#include "strands/frameRate.h"

#include <cmath>

namespace velloran::app {

long nearestFrame(double seconds, double fps) { return std::lround(secondsToFrames(seconds, fps)); }

} // namespace velloran::app
