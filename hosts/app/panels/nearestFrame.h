#pragma once

namespace velloran::app {

// The frame nearest the time in seconds at the rate (secondsToFrames), halves away from zero.
long nearestFrame(double seconds, double fps);

} // namespace velloran::app
