#pragma once

#include "strands/detail/Vec3x4.h"
#include "strands/detail/wholeToInt64.h"

#include <cmath>
#include <cstdint>

namespace velloran::detail {

// The twelve edge midpoints of a cube, the gradients of 3D lattice noise.
inline constexpr float kGradients[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                            {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                            {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};

// The table index of a corner's gradient for channel 0, 1 or 2: the channel's 16-bit slice
// of its hash, modulo 12. The slice times ceil(2^32 / 12), modulo 2^32, is the fraction of
// slice / 12, so twelve times it carries the remainder above bit 32: exact for every 16-bit
// slice, and two operations fewer than the division's multiply, shift and subtract, which was
// a sixth of an fBm octave.
inline uint32_t gradientIndex(uint64_t hash, int channel) {
    const uint32_t slice = static_cast<uint32_t>(hash >> (16 * channel)) & 0xFFFFu;
    const uint32_t fraction = slice * 0x15555556u;
    return static_cast<uint32_t>((static_cast<uint64_t>(fraction) * 3u) >> 30);
}

inline const float* cornerGradient(uint64_t hash, int channel) {
    return kGradients[gradientIndex(hash, channel)];
}

// The gradients as four-float rows (x, y, z, 0) for loading into lanes.
alignas(16) inline constexpr float kGradientRows[12][4] = {
    {1, 1, 0, 0},  {-1, 1, 0, 0},  {1, -1, 0, 0}, {-1, -1, 0, 0}, {1, 0, 1, 0},  {-1, 0, 1, 0},
    {1, 0, -1, 0}, {-1, 0, -1, 0}, {0, 1, 1, 0},  {0, -1, 1, 0},  {0, 1, -1, 0}, {0, -1, -1, 0}};

// The x, y and z components of four corners' gradients, one corner per lane.
inline void gradientLanes(const uint64_t* hashes, const int* corners, int channel, Float4& gx,
                          Float4& gy, Float4& gz) {
    Float4 r0 = load4(kGradientRows[gradientIndex(hashes[corners[0]], channel)]);
    Float4 r1 = load4(kGradientRows[gradientIndex(hashes[corners[1]], channel)]);
    Float4 r2 = load4(kGradientRows[gradientIndex(hashes[corners[2]], channel)]);
    Float4 r3 = load4(kGradientRows[gradientIndex(hashes[corners[3]], channel)]);
    transpose4(r0, r1, r2, r3);
    gx = r0;
    gy = r1;
    gz = r2;
}

// The lattice cell of a coordinate and the fraction inside it (x - floor(x)); NaN and huge
// coordinates get a defined cell.
struct LatticeAxis {
    int64_t cell;
    float fraction;
};

inline LatticeAxis latticeAxis(float x) {
    const int64_t cell = floorToInt64(x);
    if (std::fabs(x) < 0x1p62f)
        return {cell, x - static_cast<float>(cell)};
    return {cell, x - std::floor(x)};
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

// trilinear with the corners of offset x 0 (corners 0, 2, 4, 6) in `left` and those of offset
// x 1 in `right`, in the same operation order.
inline float trilinearLanes(Float4 left, Float4 right, Float4 ux, Float4 uy, float uz) {
    const Float4 x = left + (right - left) * ux;
    const Float4 x0 = evenLanes(x, x);
    float y[4];
    store4(y, x0 + (oddLanes(x, x) - x0) * uy);
    return lerp(y[0], y[1], uz);
}

// Corners in lane order: offset x 0 (left lanes), then offset x 1 (right lanes).
inline constexpr int kLeftCorners[4] = {0, 2, 4, 6};
inline constexpr int kRightCorners[4] = {1, 3, 5, 7};

} // namespace velloran::detail
