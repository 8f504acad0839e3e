/*
 * Converts between frames and seconds: each conversion first replaces an unusable rate, then looks
 * for an NTSC base, and falls back to the plain rate when there is none.
 */
#include "strands/frameRate.h"

#include <cmath>

namespace velloran {

double sanitizedFrameRate(double fps) { return fps > 0.0 && std::isfinite(fps) ? fps : 24.0; }

double ntscBaseRate(double fps) {
    // Without this exit a rate of 1000 would become 1001 below and pass as NTSC.
    if (std::fabs(fps - std::round(fps)) < 1e-9)
        return 0.0;
    // For 23.976, y is 23.999976, well within 0.0024 of 24, so the base is 24.
    const double y = fps * 1.001;
    const double r = std::round(y);
    if (r >= 1.0 && std::fabs(y - r) < r * 0.0001)
        return r;
    return 0.0;
}

double exactFrameRate(double fps) {
    const double f = sanitizedFrameRate(fps);
    const double n = ntscBaseRate(f);
    return n > 0.0 ? (n * 1000.0) / 1001.0 : f;
}

double framesToSeconds(double frames, double fps) {
    const double f = sanitizedFrameRate(fps);
    const double n = ntscBaseRate(f);
    return n > 0.0 ? (frames * 1001.0) / (n * 1000.0) : frames / f;
}

double secondsToFrames(double seconds, double fps) {
    const double f = sanitizedFrameRate(fps);
    const double n = ntscBaseRate(f);
    return n > 0.0 ? (n * 1000.0 * seconds) / 1001.0 : seconds * f;
}

} // namespace velloran
