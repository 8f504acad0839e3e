/*
 * Hands each part line to addPolyline() in stored order, adding to whatever the geometry already
 * holds.
 */
#include "display/addPolylines.h"

#include "display/DisplayGeometry.h"
#include "guides/PartLines.h"

namespace velloran {

void addPolylines(DisplayGeometry& geometry, const PartLines& parts) {
    for (const std::vector<Vec3f>& line : parts.points)
        geometry.addPolyline(line.data(), line.size());
}

} // namespace velloran
