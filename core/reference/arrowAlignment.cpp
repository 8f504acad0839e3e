/*
 * Projects the start of a polyline into each view that has arrows and averages how well its steps
 * follow them. Segments that a view cannot judge are left out of both the sum and the count.
 */
#include "reference/arrowAlignment.h"

#include <algorithm>
#include <cmath>

namespace velloran {

float arrowAlignment(const std::vector<PreparedView>& views, const std::vector<Vec3f>& points) {
    if (points.size() < 2)
        return 0.0f;
    const std::size_t k = std::min<std::size_t>(points.size() - 1, 6);
    float sum = 0.0f;
    int count = 0;
    for (const PreparedView& view : views) {
        if (view.arrowDirections.empty())
            continue;
        // Only the segment's end point must be inside the photo and unoccluded, as the arrow is
        // read there.
        for (std::size_t j = 1; j <= k; ++j) {
            float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f, depth = 0.0f;
            if (!view.camera.project(points[j - 1], x0, y0) ||
                !view.camera.project(points[j], x1, y1, &depth) || !view.contains(x1, y1) ||
                view.occluded(x1, y1, depth))
                continue;
            const float length = std::hypot(x1 - x0, y1 - y0);
            // A segment running along the line of sight projects to almost a point and has no
            // direction to divide by.
            if (length < 1e-6f)
                continue;
            const float* grid = &view.arrowDirections[3 * view.pixelIndex(x1, y1)];
            if (grid[2] > 0.0f) {
                // A step of (3, 4) over a grid entry (1, 0, 0.5) adds 0.5 * 3 / 5 = 0.3. The sum
                // is later divided by the count, not the weights, so weak arrows pull the result
                // towards 0.
                sum += grid[2] * ((x1 - x0) * grid[0] + (y1 - y0) * grid[1]) / length;
                ++count;
            }
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

} // namespace velloran
