/*
 * Turns a drawn stroke into a smoother line and, when it has a direction, the two back corners of
 * an arrow head at its end. Points are lifted to z = 0 because the subdivision works on 3D points.
 */
#include "reference/strokeArrowShape.h"

#include "strands/Polyline.h"

#include <algorithm>
#include <cmath>

namespace velloran {

StrokeShape strokeArrowShape(const std::vector<PhotoPoint>& points, float headLength) {
    StrokeShape shape;
    if (points.size() < 2) {
        shape.points = points;
        return shape;
    }
    std::vector<Vec3f> lifted;
    lifted.reserve(points.size());
    for (const PhotoPoint& p : points)
        lifted.push_back({p.x, p.y, 0.0f});
    if (lifted.size() > 2)
        lifted = subdividePolyline(lifted.data(), lifted.size(), 4);
    shape.points.reserve(lifted.size());
    for (const Vec3f& p : lifted)
        shape.points.push_back({p.x, p.y});

    const std::size_t count = shape.points.size();
    const PhotoPoint tip = shape.points[count - 1];
    // Looking back three points, or to the start of a shorter line, makes the direction less
    // sensitive to the last short segment.
    const PhotoPoint base = shape.points[count >= 4 ? count - 4 : 0];
    const float dx = tip.x - base.x;
    const float dy = tip.y - base.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A stroke without a usable direction keeps its line but gets no head.
    if (len < 1e-6f || headLength <= 0.0f)
        return shape;
    const float ux = dx / len, uy = dy / len;
    const float wx = -uy, wy = ux;
    shape.tip = tip;
    // With the tip at (10, 0), direction (1, 0) and length 5, the corners are (5, 3) and (5, -3).
    shape.headLeft = {tip.x - headLength * ux + 0.6f * headLength * wx,
                      tip.y - headLength * uy + 0.6f * headLength * wy};
    shape.headRight = {tip.x - headLength * ux - 0.6f * headLength * wx,
                       tip.y - headLength * uy - 0.6f * headLength * wy};
    shape.hasHead = true;
    return shape;
}

} // namespace velloran
