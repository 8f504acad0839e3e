#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// One photo's per-pixel hair orientation. Shared as std::shared_ptr<const OrientationField>
// once built; a change works on a copy.
struct OrientationField {
    int32_t width = 0;
    int32_t height = 0;
    // The filter bank's raw answer: radians in [0, pi) from +x toward +y (down), and 0 to 1.
    std::vector<float> angle;
    std::vector<float> strength;
    // Two per pixel: the doubled-angle vector scaled by confidence, after gap filling and
    // smoothing; the only part the rest of the system reads.
    std::vector<float> vectors;

    // The unit direction (dx >= 0) and confidence of the bilinearly interpolated vector at
    // (x, y), pixel centres at half integers; direction (1, 0) for a confidence of at most
    // 1e-6. False outside [0, width) x [0, height).
    bool sample(float x, float y, float& dx, float& dy, float& confidence) const;
};

// A field of the size with every angle, strength and vector 0.
OrientationField zeroOrientationField(int32_t width, int32_t height);

} // namespace velloran
