#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>

namespace velloran {

// The quantized camera of the strand level of detail. Levels are 8 x log2 of the pixels per
// unit length at the nearest and farthest depth the groom's centre can have; INT_MIN is none.
struct LodView {
    int32_t nearLevel = INT_MIN;
    int32_t farLevel = INT_MIN;
    // The focal length in pixels; for an orthographic view the pixels per unit length.
    float focalPixels = 0.0f;
    bool orthographic = false;

    // ViewScale::of(*this).maxScale(d) and .minScale(d).
    float maxScale(float d) const;
    float minScale(float d) const;

    friend bool operator==(const LodView&, const LodView&) = default;
};

// The depths and pixel scales of a LodView, derived at the start of every update.
struct ViewScale {
    float focalPixels = 0.0f;
    float nearDepth = 0.0f;
    float farDepth = 0.0f;
    float pixelScale = 0.0f;
    // The view's flag, or a near level whose pixel scale is not finite.
    bool orthographic = false;

    // The far depth comes from the near level when the far one is INT_MIN.
    static ViewScale of(const LodView& view);

    // The most pixels per unit length a point at distance d from the bounds centre can have:
    // +infinity when it may reach the eye's plane. Inline: the level of detail asks it of every
    // point.
    float maxScale(float d) const {
        if (orthographic)
            return pixelScale;
        // !(d < 0): a NaN distance stays NaN and gives +infinity, as a point that may be anywhere.
        const float t = nearDepth - (d < 0.0f ? 0.0f : d);
        return t > 0.0f ? focalPixels / t : std::numeric_limits<float>::infinity();
    }
    // The fewest.
    float minScale(float d) const {
        if (orthographic)
            return pixelScale;
        return focalPixels / (farDepth + std::max(d, 0.0f));
    }
};

} // namespace velloran
