/*
 * Builds a height tile by summing four octaves of interpolated lattice values, each with half the
 * last one's amplitude, and then sinking scattered single texels as pores. Lattice and pores draw
 * on the same integer hash under different salts, so size and seed alone determine the result.
 */
#include "app/lookdev/detail/skinDetailHeights.h"

#include <cmath>
#include <cstddef>

namespace velloran::app::detail {

float detailLatticeValue(uint32_t x, uint32_t y, uint32_t seed, uint32_t salt) {
    uint32_t v = x * 374761393u + y * 668265263u - seed * 1028477379u - salt;
    v ^= v >> 13;
    v *= 1274126177u;
    v ^= v >> 16;
    // The mask keeps 24 bits, which a float holds exactly, so both 0 and 1 can be reached.
    return static_cast<float>(v & 0xFFFFFFu) / 16777215.0f;
}

uint32_t detailOctaveSalt(uint32_t octave) { return octave * 2048144777u; }

std::vector<float> skinDetailHeights(int size, uint32_t seed) {
    if (size <= 0)
        return {};
    const auto n = static_cast<std::size_t>(size);
    std::vector<float> heights(n * n, 0.0f);
    std::vector<float> lattice;
    float amplitude = 1.0f;
    for (uint32_t octave = 0; octave < 4; ++octave, amplitude *= 0.5f) {
        // f x f cells across the tile, so the noise repeats with it.
        const uint32_t f = 8u << octave;
        // The octaves use 8, 16, 32 and 64 cells a side. Hashing each corner once here spares four
        // hashes per texel below.
        lattice.resize(static_cast<std::size_t>(f) * f);
        for (uint32_t cy = 0; cy < f; ++cy)
            for (uint32_t cx = 0; cx < f; ++cx)
                lattice[cy * f + cx] = detailLatticeValue(cx, cy, seed, detailOctaveSalt(octave));
        for (std::size_t y = 0; y < n; ++y) {
            const float fy = static_cast<float>(y * f) / static_cast<float>(size);
            const float iy = std::floor(fy);
            const float ty = fy - iy;
            // The smoothstep weight is flat at both cell borders, so slopes do not jump between
            // cells. At size 256 in the first octave, row 40 gives fy 1.25, ty 0.25 and sy
            // 0.15625.
            const float sy = (3.0f - 2.0f * ty) * ty * ty;
            const uint32_t y0 = static_cast<uint32_t>(iy) % f;
            // The last cell blends back towards row 0, which makes the tile's opposite edges meet.
            const uint32_t y1 = (y0 + 1) % f;
            for (std::size_t x = 0; x < n; ++x) {
                const float fx = static_cast<float>(x * f) / static_cast<float>(size);
                const float ix = std::floor(fx);
                const float tx = fx - ix;
                const float sx = (3.0f - 2.0f * tx) * tx * tx;
                const uint32_t x0 = static_cast<uint32_t>(ix) % f;
                const uint32_t x1 = (x0 + 1) % f;
                const float a = lattice[y0 * f + x0];
                const float b = lattice[y0 * f + x1];
                const float c = lattice[y1 * f + x0];
                const float d = lattice[y1 * f + x1];
                const float top = a + (b - a) * sx;
                const float bottom = c + (d - c) * sx;
                heights[y * n + x] += amplitude * (top + (bottom - top) * sy);
            }
        }
    }
    // Texel coordinates are hashed directly, so a pore is one texel wide at any size. Heights can
    // drop below zero here.
    for (std::size_t y = 0; y < n; ++y)
        for (std::size_t x = 0; x < n; ++x)
            if (detailLatticeValue(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed,
                                   kDetailPoreSalt) > 0.985)
                heights[y * n + x] -= 0.6f;
    return heights;
}

} // namespace velloran::app::detail
