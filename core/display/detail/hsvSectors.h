#pragma once

#include "strands/Vec3f.h"

namespace velloran::detail {

// The colour of hue h (in turns, wrapped), saturation s and value v by the six-sector rule:
// h' = frac(h) x 6, sector int(h') mod 6, f = frac(h'). A hue that is not finite counts as 0.
Vec3f hsvSectors(float h, float s, float v);

} // namespace velloran::detail
