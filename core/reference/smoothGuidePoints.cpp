/*
 * Applies a small averaging filter repeatedly to the inner points of a guide.
 */
#include "reference/smoothGuidePoints.h"

namespace velloran {

std::vector<Vec3f> smoothGuidePoints(std::vector<Vec3f> points, int passes) {
    const std::size_t n = points.size();
    if (n < 4)
        return points;
    std::vector<Vec3f> previous;
    for (int pass = 0; pass < passes; ++pass) {
        // Reading from a copy keeps already averaged neighbours out of the same round.
        previous = points;
        for (std::size_t i = 2; i + 1 < n; ++i)
            points[i] = 0.25f * previous[i - 1] + 0.5f * previous[i] + 0.25f * previous[i + 1];
    }
    return points;
}

} // namespace velloran
