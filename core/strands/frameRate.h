#pragma once

namespace velloran {

// fps when it is positive and finite, else 24 (zero, negative, infinite and NaN rates).
double sanitizedFrameRate(double fps);

// The whole rate n when fps is the NTSC rate n * 1000 / 1001 (within 1e-4 relative), else 0.
// Whole rates are never NTSC.
double ntscBaseRate(double fps);

// The rate actually used for fps: the exact fraction n * 1000 / 1001 for NTSC rates.
double exactFrameRate(double fps);

// Seconds of `frames` frames at fps, exact for NTSC rates.
double framesToSeconds(double frames, double fps);

// Fractional frames in `seconds` at fps, exact for NTSC rates.
double secondsToFrames(double seconds, double fps);

} // namespace velloran
