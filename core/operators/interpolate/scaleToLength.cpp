/*
 * Scales a strand uniformly about its first point, which keeps its shape and multiplies its length
 * by the same factor. One version measures an array of points; the other trusts the segment
 * lengths it is given.
 */
#include "operators/interpolate/scaleToLength.h"

#include "strands/Polyline.h"

#include <algorithm>

namespace velloran {

namespace {

constexpr float shortest = 1e-8f;
constexpr float largestFactor = 2.0f;

} // namespace

void scaleToLength(Vec3f* points, std::size_t count, float target) {
    // Written as a negated comparison so that a NaN target is refused too.
    if (count < 2 || !(target > 0.0f))
        return;
    const float length = polylineLength(points, count);
    if (!(length > shortest))
        return;
    // A length of 2 with a target of 6 gets the factor 2 and ends at 4, short of the target.
    const float f = std::min(target / length, largestFactor);
    const Vec3f p0 = points[0];
    for (std::size_t i = 1; i < count; ++i)
        points[i] = p0 + (points[i] - p0) * f;
}

void scaleToLength(float* x, float* y, float* z, float* lengths, std::size_t count, float target) {
    if (count <= 1 || !(target > 0.0f))
        return;
    float length = 0.0f;
    // Element 0 belongs to no segment, so it is neither summed nor scaled.
    for (std::size_t i = 1; i < count; ++i)
        length += lengths[i];
    if (!(length > shortest))
        return;
    const float f = std::min(target / length, largestFactor);
    const float x0 = x[0], y0 = y[0], z0 = z[0];
    for (std::size_t i = 1; i < count; ++i) {
        x[i] = x0 + (x[i] - x0) * f;
        y[i] = y0 + (y[i] - y0) * f;
        z[i] = z0 + (z[i] - z0) * f;
        // Scaled with the curve rather than measured again: a second pass of square roots
        // cost a tenth of the shaping.
        lengths[i] *= f;
    }
}

} // namespace velloran
