#include "strands/NoiseTable.h"

#include "strands/GradientNoise.h"
#include "strands/detail/latticeGradients.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/hash.h"

#include <cmath>

namespace velloran {

NoiseTable::NoiseTable(uint64_t seed, int32_t octaves, const float* weights) {
    octaveCount_ = octaves < 1 ? 1 : (octaves > kMaxOctaves ? kMaxOctaves : octaves);
    weights_.fill(1.0f);
    for (int32_t i = 0; i < octaveCount_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        slots_[k].seed = hashCombine(seed, static_cast<uint64_t>(i));
        if (weights != nullptr)
            weights_[k] = weights[i];
    }
}

Vec3f NoiseTable::sampleOctave(OctaveSlot& slot, const Vec3f& p) {
    const float fx = std::floor(p.x);
    const float fy = std::floor(p.y);
    const float fz = std::floor(p.z);
    const int64_t cell[3] = {detail::wholeToInt64(fx), detail::wholeToInt64(fy),
                             detail::wholeToInt64(fz)};
    if (!slot.cellValid || cell[0] != slot.cell[0] || cell[1] != slot.cell[1] ||
        cell[2] != slot.cell[2]) {
        uint64_t hashes[8];
        latticeCornerHashes(cell[0], cell[1], cell[2], slot.seed, hashes);
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 8; ++c) {
                const float* g = detail::cornerGradient(hashes[c], k);
                for (int a = 0; a < 3; ++a)
                    slot.gradients[k][a][c] = g[a];
            }
        for (int a = 0; a < 3; ++a)
            slot.cell[a] = cell[a];
        slot.cellValid = true;
        slot.xyValid = false;
    }
    if (!slot.xyValid || p.x != slot.cachedX || p.y != slot.cachedY) {
        const float rx = p.x - fx;
        const float ry = p.y - fy;
        const float dx[2] = {rx, rx - 1.0f};
        const float dy[2] = {ry, ry - 1.0f};
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 8; ++c)
                slot.xyTerms[k][c] = slot.gradients[k][0][c] * dx[c & 1] +
                                     slot.gradients[k][1][c] * dy[(c >> 1) & 1];
        slot.fadeX = detail::fade(rx);
        slot.fadeY = detail::fade(ry);
        slot.cachedX = p.x;
        slot.cachedY = p.y;
        slot.xyValid = true;
    }
    const float rz = p.z - fz;
    const float dz[2] = {rz, rz - 1.0f};
    const float fadeZ = detail::fade(rz);
    float out[3];
    for (int k = 0; k < 3; ++k) {
        float corner[8];
        for (int c = 0; c < 8; ++c)
            corner[c] = slot.xyTerms[k][c] + slot.gradients[k][2][c] * dz[(c >> 2) & 1];
        out[k] = detail::trilinear(corner, slot.fadeX, slot.fadeY, fadeZ);
    }
    return {out[0], out[1], out[2]};
}

Vec3f NoiseTable::sample(const Vec3f& position) {
    Vec3f sum;
    float norm = 0.0f;
    float amplitude = 1.0f;
    float scale = 1.0f;
    for (int32_t i = 0; i < octaveCount_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (weights_[k] != 0.0f)
            sum += sampleOctave(slots_[k], position * scale) * (weights_[k] * amplitude);
        norm += amplitude;
        amplitude *= 0.5f;
        scale *= 2.0f;
    }
    return sum / norm;
}

} // namespace velloran
