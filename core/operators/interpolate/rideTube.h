#pragma once

#include "strands/Vec3f.h"

#include <cstddef>

namespace velloran {

struct GuideTube;

// The strand riding the tube at section coordinates (u, v): `count` points evenly along the
// tube, eased from the strand's own root onto the tube over the tube's root blend. Requires a
// tube with points and count >= 2.
void rideTube(const GuideTube& tube, float u, float v, const Vec3f& root, Vec3f* points,
              std::size_t count);

} // namespace velloran
