#pragma once

#include <climits>
#include <cstdint>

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
    // +infinity when it may reach the eye's plane.
    float maxScale(float d) const;
    // The fewest.
    float minScale(float d) const;
};

} // namespace velloran
