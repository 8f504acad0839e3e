#pragma once

#include "strands/Vec3f.h"

namespace velloran::app {

// Where a light stands, in degrees: azimuth 0 along +z and 90 along +x, elevation 90 straight up.
struct LightAngles {
    float azimuth = 0.0f;
    float elevation = 0.0f;
};

// The angles of a unit direction towards the light, the inverse of directionFromAngles; the
// height is clamped to -1..1 first, so a slightly long vector still gives an elevation.
LightAngles lightAngles(const Vec3f& direction);

} // namespace velloran::app
