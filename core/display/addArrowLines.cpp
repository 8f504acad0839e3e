#include "display/addArrowLines.h"

#include "display/DisplayGeometry.h"

namespace velloran {

void addArrowLines(DisplayGeometry& geometry, const Vec3f& p, const Vec3f& t, const Vec3f& n,
                   float length, bool withHead, float offset) {
    const Vec3f base = p + n * offset;
    const Vec3f shaft[2] = {base, base + t * length};
    geometry.addPolyline(shaft, 2);
    if (withHead)
        addArrowHead(geometry, shaft[1], t, n, 0.35f * length, 0.3f * length);
}

void addArrowHead(DisplayGeometry& geometry, const Vec3f& tip, const Vec3f& d, const Vec3f& n,
                  float back, float halfWidth) {
    const Vec3f side = normalized(cross(n, d));
    const Vec3f behind = tip - d * back;
    const Vec3f head[3] = {behind + side * halfWidth, tip, behind - side * halfWidth};
    geometry.addPolyline(head, 3);
}

} // namespace velloran
