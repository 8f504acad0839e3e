#pragma once

#include "display/LodView.h"
#include "strands/Vec3f.h"

namespace velloran {

// The quantized view of a camera at eye looking along viewDirection (the owners pass
// target - eye) for a groom whose bounds centre is center: its levels bound the pixel scale at
// the nearest and farthest depth the centre can have while orbiting target, so only the
// distance to the target changes them. Each level keeps previous's while within 0.75 of it.
// Both levels are INT_MIN for a focal length that is not positive and finite, or when the
// nearest depth is not in front of the eye.
LodView strandLodView(const Vec3f& eye, const Vec3f& viewDirection, float focalPixels,
                      bool orthographic, const Vec3f& center, const Vec3f& target,
                      const LodView& previous);
// With the centre as target.
LodView strandLodView(const Vec3f& eye, const Vec3f& viewDirection, float focalPixels,
                      bool orthographic, const Vec3f& center, const LodView& previous);

} // namespace velloran
