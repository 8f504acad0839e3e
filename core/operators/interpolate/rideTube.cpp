/*
 * Samples the tube at even parameters, then shifts the points near the root so that the strand
 * starts at its own root.
 */
#include "operators/interpolate/rideTube.h"

#include "guides/GuideTube.h"

namespace velloran {

void rideTube(const GuideTube& tube, float u, float v, const Vec3f& root, Vec3f* points,
              std::size_t count) {
    const float last = float(count - 1);
    for (std::size_t i = 0; i < count; ++i)
        points[i] = tube.pointAt(float(i) / last, u, v);
    const Vec3f offset = root - points[0];
    const float blend = tube.rootBlend;
    for (std::size_t i = 1; i < count && float(i) / last < blend; ++i) {
        // With a blend of 0.25, the point at 0.125 gets a quarter of the offset. A blend of 0
        // skips the loop, so it is never a divisor.
        const float ease = 1.0f - (float(i) / last) / blend;
        points[i] = points[i] + offset * (ease * ease);
    }
    points[0] = root;
}

} // namespace velloran
