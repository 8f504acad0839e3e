#pragma once

#include <cstdint>

namespace velloran {

// The frame holding a time in seconds at a rate, a time a hair below a whole frame counting as
// that frame, and the fraction past it (0 below 1e-6). Frames are clamped to +-2^30 so that
// the next frame and frame counts stay in range; a NaN time has no frame: it gives the lowest
// frame, before every start frame.
int32_t splitFrame(double time, double framesPerSecond, double* fraction = nullptr);

} // namespace velloran
