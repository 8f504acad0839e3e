/*
 * Computes an arrow's points first, shaft then head in one array of five, and appends them to the
 * geometry as polylines; a head on its own goes through the same headPoints().
 */
#include "display/addArrowLines.h"

#include "display/DisplayGeometry.h"

namespace velloran {

namespace {

void shaftPoints(const Vec3f& p, const Vec3f& t, const Vec3f& n, float length, float offset,
                 Vec3f* out) {
    out[0] = p + n * offset;
    out[1] = out[0] + t * length;
}

void headPoints(const Vec3f& tip, const Vec3f& d, const Vec3f& n, float back, float halfWidth,
                Vec3f* out) {
    const Vec3f side = normalized(cross(n, d));
    const Vec3f behind = tip - d * back;
    out[0] = behind + side * halfWidth;
    out[1] = tip;
    out[2] = behind - side * halfWidth;
}

} // namespace

void arrowPoints(const Vec3f& p, const Vec3f& t, const Vec3f& n, float length, float offset,
                 Vec3f* out) {
    shaftPoints(p, t, n, length, offset, out);
    // The head's tip is out[1], so the shaft has to be written first. For length 2 the outer
    // points lie 0.7 t back and 0.6 to either side.
    headPoints(out[1], t, n, 0.35f * length, 0.3f * length, out + 2);
}

void addArrowLines(DisplayGeometry& geometry, const Vec3f& p, const Vec3f& t, const Vec3f& n,
                   float length, bool withHead, float offset) {
    Vec3f points[5];
    if (withHead)
        arrowPoints(p, t, n, length, offset, points);
    else
        shaftPoints(p, t, n, length, offset, points);
    // Shaft and head go in separately: one run through all five points would draw the segment from
    // the tip to the first outer point twice.
    geometry.addPolyline(points, 2);
    if (withHead)
        geometry.addPolyline(points + 2, 3);
}

void addArrowHead(DisplayGeometry& geometry, const Vec3f& tip, const Vec3f& d, const Vec3f& n,
                  float back, float halfWidth) {
    Vec3f head[3];
    headPoints(tip, d, n, back, halfWidth, head);
    geometry.addPolyline(head, 3);
}

} // namespace velloran
