#pragma once

namespace velloran {

// The cubic t^2 (3 - 2t) of t = (x - edge0) / (edge1 - edge0) clamped to [0, 1]; a step (0 below
// edge0, else 1) when the edges are equal. Pure.
inline float smoothstep(float edge0, float edge1, float x) {
    if (edge0 == edge1)
        return x < edge0 ? 0.0f : 1.0f;
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

// The same cubic over [0, 1]: t = x as a float clamped to [0, 1] (NaN gives NaN). Pure.
inline float smoothstep01(double x) {
    float t = static_cast<float>(x);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace velloran
