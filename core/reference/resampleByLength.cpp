/*
 * Walks the polyline once with a segment cursor that never moves back, which works because the
 * target lengths rise with each sample.
 */
#include "reference/resampleByLength.h"

#include "strands/Polyline.h"

#include <algorithm>

namespace velloran {

std::vector<Vec3f> resampleByLength(const std::vector<Vec3f>& points, int count) {
    if (points.size() < 2 || count < 2)
        return points;
    const float total = polylineLength(points.data(), points.size());
    const std::size_t last = points.size() - 2; // index of the last segment
    std::vector<Vec3f> out;
    out.reserve(static_cast<std::size_t>(count));
    std::size_t segment = 0;
    float before = 0.0f; // arc length up to the current segment
    float segmentLength = length(points[1] - points[0]);
    for (int j = 0; j < count; ++j) {
        // For a total of 10 and a count of 5 the targets are 0, 2.5, 5, 7.5 and 10.
        const float target = static_cast<float>(j) * total / static_cast<float>(count - 1);
        // Stopping at the last segment keeps segment + 1 a valid index even when rounding leaves
        // the final target slightly past the summed lengths.
        while (segment < last && before + segmentLength < target) {
            before += segmentLength;
            ++segment;
            segmentLength = length(points[segment + 1] - points[segment]);
        }
        // A segment of almost no length yields its start point instead of a division by zero.
        const float t = segmentLength > 1e-12f
                            ? std::clamp((target - before) / segmentLength, 0.0f, 1.0f)
                            : 0.0f;
        out.push_back(points[segment] + t * (points[segment + 1] - points[segment]));
    }
    return out;
}

} // namespace velloran
