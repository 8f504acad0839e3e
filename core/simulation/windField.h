#pragma once

#include "strands/Vec3f.h"

namespace velloran {

// The wind's set-up at one time, shared by the Wind node and the GPU preview. Fields a branch
// does not set stay 0.
struct WindField {
    // The noise pattern's drift along the wind (not looping).
    Vec3f offset;
    // The flutter angle modulo 2 pi, keeping its sign.
    float flutterPhase = 0.0f;
    bool looping = false;
    // Looping only: the noise pattern runs around a circle across these axes, so that it repeats
    // every loop in time and every speed x loop length along the wind.
    Vec3f axisU;
    Vec3f axisV;
    float radius = 0.0f;
    float angleScale = 0.0f;
    float anglePhase = 0.0f;
};

// The set-up for a unit wind direction, gust frequency (features per unit), gust speed (units
// per second) and a time; a loop from loopStart to loopEnd (frames) repeats it seamlessly
// when loop is set and loopStart < loopEnd.
WindField windField(const Vec3f& direction, float frequency, double speed, double seconds,
                    double fps, bool loop, double loopStart, double loopEnd);

// Where a root at `position` samples the wind's noise: a point, and the fourth coordinate when
// looping.
struct WindNoisePosition {
    Vec3f position;
    float w = 0.0f;
};
WindNoisePosition windNoisePosition(const WindField& field, const Vec3f& direction, float frequency,
                                    const Vec3f& position);

} // namespace velloran
