#pragma once

#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <functional>
#include <memory>

namespace velloran {

// How a brush's weight falls from its centre to its radius: a smooth bump with a flat core of
// `hardness` (used clamped to [0, 1]), or a ramp over distance / radius when one with keys is set.
struct BrushFalloff {
    float hardness = 0.0f;
    std::shared_ptr<const Ramp> ramp;

    // 0 for a radius not above 0 and from the radius on; the ramp clamped to [0, 1]; otherwise 1
    // inside the hard core and (1 - t^2)^2 beyond it.
    float weight(float distance, float radius) const;
};

// A callback's weight of a point, or empty to use the falloff.
using BrushWeightCallback = std::function<float(const Vec3f&)>;

// The callback's value at the point clamped to [0, 1] (NaN passes), or without a callback the
// falloff's weight at the point's distance from the centre. Runs the callback on this thread.
float falloffWeightAt(const Vec3f& point, const Vec3f& centre, float radius,
                      const BrushFalloff& falloff, const BrushWeightCallback& callback);

} // namespace velloran
