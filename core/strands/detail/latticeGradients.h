#pragma once

#include <cstdint>

namespace velloran::detail {

// The twelve edge midpoints of a cube, the gradients of 3D lattice noise.
inline constexpr float kGradients[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                            {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                            {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};

// The gradient of a corner for channel 0, 1 or 2: the channel's 16-bit slice of its hash.
inline const float* cornerGradient(uint64_t hash, int channel) {
    return kGradients[((hash >> (16 * channel)) & 0xFFFFu) % 12u];
}

// ((6t - 15) t + 10) t^3
inline float fade(float t) { return ((6.0f * t - 15.0f) * t + 10.0f) * (t * t * t); }

inline float lerp(float a, float b, float u) { return a + (b - a) * u; }

// Trilinear interpolation of eight corner values (bit 0 of the index x, bit 1 y, bit 2 z).
inline float trilinear(const float* v, float ux, float uy, float uz) {
    const float x0 = lerp(v[0], v[1], ux);
    const float x1 = lerp(v[2], v[3], ux);
    const float x2 = lerp(v[4], v[5], ux);
    const float x3 = lerp(v[6], v[7], ux);
    return lerp(lerp(x0, x1, uy), lerp(x2, x3, uy), uz);
}

} // namespace velloran::detail
