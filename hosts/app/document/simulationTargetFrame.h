#pragma once

#include <cstdint>

namespace velloran::app {

// The frame a simulation runs to: the frame rounded half away from zero. Throws
// std::runtime_error "cannot simulate to frame <frame>" for a NaN, an infinity or a frame
// that rounds outside the 32-bit range, whose conversion would be undefined.
int32_t simulationTargetFrame(double frame);

} // namespace velloran::app
