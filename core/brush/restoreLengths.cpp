/*
 * Walks once from the fixed first point outward, aiming each segment from the corrected previous
 * point, so an earlier correction carries on toward the tip.
 */
#include "brush/restoreLengths.h"

namespace velloran {

std::vector<Vec3f> restoreLengths(const std::vector<Vec3f>& points,
                                  const std::vector<float>& lengths) {
    std::vector<Vec3f> out(points.size());
    if (points.empty())
        return out;
    out[0] = points[0];
    for (std::size_t i = 1; i < points.size(); ++i) {
        Vec3f dir = normalized(points[i] - out[i - 1]);
        // A zero direction would collapse this segment onto the previous output point.
        if (dir == Vec3f{})
            dir = normalized(points[i] - points[i - 1]);
        out[i] = out[i - 1] + dir * lengths[i];
    }
    return out;
}

} // namespace velloran
