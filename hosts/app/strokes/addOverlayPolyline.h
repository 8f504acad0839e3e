#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <vector>

namespace velloran {
struct DisplayGeometry;
}

namespace velloran::app {

// Appends the points as line vertices of the colour (alpha 1) joined in order, numbered after
// the vertices already there; nothing for fewer than 2 points.
void addOverlayPolyline(DisplayGeometry& overlay, const std::vector<Vec3f>& points,
                        const std::array<float, 3>& rgb);
// The same for n points from `points`, with no list to build (the seam's many segments).
void addOverlayPolyline(DisplayGeometry& overlay, const Vec3f* points, std::size_t n,
                        const std::array<float, 3>& rgb);

} // namespace velloran::app
