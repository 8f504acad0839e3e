#pragma once

#include "app/overlay/RGB.h"
#include "strands/Vec3f.h"

namespace velloran::app {

// The record colours (Vec3f) as the colour editor holds them, and back; the values unchanged.
RGB rgbOf(const Vec3f& color);
Vec3f vec3fOf(const RGB& color);

} // namespace velloran::app
