/*
 * Builds the tube samples along a shaft and seats barb roots on that tube. rachisSamples gives
 * every shaft point a frame and a radius; rootBarbOnShaft then reads the two samples around a
 * barb's root, finds the angle at which the barb leaves and shifts all its points by one vector,
 * so the barb's shape is kept.
 */
#include "operators/propagate/rachis.h"

#include "operators/propagate/ShaftFrame.h"
#include "strands/FeatherLayer.h"
#include "strands/Ramp.h"
#include "strands/StrandMeshBuffers.h"

#include <algorithm>
#include <cmath>

namespace velloran {

void rachisSamples(const ShaftFrame& frame, float shaftWidth, const Ramp& profile,
                   RachisSample* out) {
    for (std::size_t i = 0; i < frame.count; ++i) {
        const float u = frame.total > 0.0f ? frame.cumulative[i] / frame.total : 0.0f;
        const StrandFrame& f = frame.frames[i];
        // With shaftWidth 2 and a profile value of 0.01 the floor wins: max(0.05, 0.01) gives
        // radius 0.05.
        out[i] = {frame.points[i],
                  f.tangent,
                  f.normal,
                  f.binormal,
                  std::max(0.025f * shaftWidth, 0.5f * shaftWidth * profile.evaluate(u)),
                  u};
    }
}

void rootBarbOnShaft(Vec3f* points, uint32_t count, const Vec3f& side, const RachisSample* samples,
                     const ShaftFrameSample& at, int32_t sides, float shaftLength) {
    const RachisSample& a = samples[at.segment];
    const RachisSample& b = samples[at.segment + 1];
    const auto across = [&](const Vec3f& d) { return d - a.tangent * dot(a.tangent, d); };
    Vec3f direction = across(count > 1 ? points[1] - points[0] : side);
    if (length(direction) <= shaftLength * 0.000001f)
        direction = across(side);
    const float angle = std::atan2(dot(direction, a.normal), dot(direction, a.binormal));
    const Vec3f shift = tubeSurfacePoint(a, b, at.fraction, angle, sides) - points[0];
    for (uint32_t i = 0; i < count; ++i)
        points[i] += shift;
}

} // namespace velloran
