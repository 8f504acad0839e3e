/*
 * Gives a brush's weight at a point, from a callback if there is one, else from a ramp or a
 * hardness curve over distance.
 */
#include "images/BrushFalloff.h"

#include <algorithm>

namespace velloran {

float BrushFalloff::weight(float distance, float radius) const {
    // The negated comparisons also send NaN here.
    if (!(radius > 0.0f) || !(distance < radius))
        return 0.0f;
    const float x = distance / radius;
    if (ramp && !ramp->keys.empty())
        return std::clamp(ramp->evaluate(x), 0.0f, 1.0f);
    const float h = std::clamp(hardness, 0.0f, 1.0f);
    if (h >= 1.0f || x <= h)
        return 1.0f;
    // Hardness 0.5 and x = 0.75 give t = 0.5, s = 0.75 and weight 0.5625.
    const float t = (x - h) / (1.0f - h);
    const float s = 1.0f - t * t;
    return s * s;
}

float falloffWeightAt(const Vec3f& point, const Vec3f& centre, float radius,
                      const BrushFalloff& falloff, const BrushWeightCallback& callback) {
    if (callback) {
        const float w = callback(point);
        // NaN from the callback is passed on unclamped.
        return w != w ? w : std::clamp(w, 0.0f, 1.0f);
    }
    return falloff.weight(length(point - centre), radius);
}

} // namespace velloran
