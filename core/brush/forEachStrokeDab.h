#pragma once

#include "strands/Vec3f.h"

#include <functional>
#include <vector>

namespace velloran {

struct BrushParams;

// One dab of a stroke: its centre and the stroke's displacement for it.
using StrokeDabCallback = std::function<void(const Vec3f& centre, const Vec3f& step)>;

// Dab centres of the brush's world radius for the points: each segment cut into equal steps of
// at most a quarter of the radius (never below 0.0001), a dab at the start of each step; the
// last point ends the last step. One point is one dab with a zero step. Runs in stroke order on
// the calling thread; errors of a dab end the stroke.
void forEachStrokeDab(const BrushParams& brush, const std::vector<Vec3f>& stroke,
                      const StrokeDabCallback& dab);

} // namespace velloran
