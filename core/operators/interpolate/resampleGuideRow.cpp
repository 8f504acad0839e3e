/*
 * Resamples a guide to a fixed number of points, either directly or through a finer smooth curve,
 * and measures the same line it sampled.
 */
#include "operators/interpolate/resampleGuideRow.h"

#include "guides/Guide.h"
#include "strands/Polyline.h"

#include <algorithm>

namespace velloran {

float resampleGuideRow(const Guide& guide, std::size_t rowLength, bool smooth, Vec3f* out) {
    const std::size_t n = guide.points.size();
    if (!smooth || n <= 2) {
        resamplePolylineInto(guide.points.data(), n, out, rowLength, 1.0f);
        return polylineLength(guide.points.data(), n);
    }
    // Rounds 2 * rowLength / (n - 1) up, with a floor of 4: 5 points and a row of 32 give 16.
    const int perSpan = std::max(4, int((n + 2 * rowLength - 2) / (n - 1)));
    const std::vector<Vec3f> curve = subdividePolyline(guide.points.data(), n, perSpan);
    resamplePolylineInto(curve.data(), curve.size(), out, rowLength, 1.0f);
    return polylineLength(curve.data(), curve.size());
}

} // namespace velloran
