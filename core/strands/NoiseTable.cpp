#include "strands/NoiseTable.h"

#include "strands/GradientNoise.h"
#include "strands/detail/latticeGradients.h"
#include "strands/hash.h"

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

void NoiseTable::cacheCell(OctaveSlot& slot, int64_t cx, int64_t cy, int64_t cz) {
    uint64_t hashes[8];
    latticeCornerHashes(cx, cy, cz, slot.seed, hashes);
    // A walk along z enters the next cell through the face it shares with the cached one, so
    // that face's gradients move over (lanes 2, 3 to 0, 1) and only the far face is looked up.
    // Modulo 2^64 as the corner hashes are.
    const bool nextUp = slot.cellValid && cx == slot.cell[0] && cy == slot.cell[1] &&
                        static_cast<uint64_t>(cz) - static_cast<uint64_t>(slot.cell[2]) == 1;
    for (int k = 0; k < 3; ++k)
        for (int half = 0; half < 2; ++half) {
            float* gx = slot.gradientX[k] + 4 * half;
            float* gy = slot.gradientY[k] + 4 * half;
            float* gz = slot.gradientZ[k] + 4 * half;
            if (nextUp) {
                const int* corners = half == 0 ? detail::kLeftCorners : detail::kRightCorners;
                for (int lane = 0; lane < 2; ++lane) {
                    gx[lane] = gx[lane + 2];
                    gy[lane] = gy[lane + 2];
                    gz[lane] = gz[lane + 2];
                    const float* row =
                        detail::kGradientRows[detail::gradientIndex(hashes[corners[lane + 2]], k)];
                    gx[lane + 2] = row[0];
                    gy[lane + 2] = row[1];
                    gz[lane + 2] = row[2];
                }
                continue;
            }
            detail::Float4 x, y, z;
            detail::gradientLanes(hashes, half == 0 ? detail::kLeftCorners : detail::kRightCorners,
                                  k, x, y, z);
            detail::store4(gx, x);
            detail::store4(gy, y);
            detail::store4(gz, z);
        }
    slot.cell[0] = cx;
    slot.cell[1] = cy;
    slot.cell[2] = cz;
    slot.cellValid = true;
}

void NoiseTable::cacheXY(OctaveSlot& slot, float x, float y, float rx, float ry) {
    const detail::Float4 dx[2] = {detail::broadcast(rx), detail::broadcast(rx - 1.0f)};
    const detail::Float4 dy = detail::lanes(ry, ry - 1.0f, ry, ry - 1.0f);
    for (int k = 0; k < 3; ++k)
        for (int half = 0; half < 2; ++half)
            detail::store4(slot.xyTerms[k] + 4 * half,
                           detail::load4(slot.gradientX[k] + 4 * half) * dx[half] +
                               detail::load4(slot.gradientY[k] + 4 * half) * dy);
    slot.fadeX = detail::fade(rx);
    slot.fadeY = detail::fade(ry);
    slot.cachedX = x;
    slot.cachedY = y;
    slot.xyValid = true;
}

Vec3f NoiseTable::sampleOctave(OctaveSlot& slot, const Vec3f& p) {
    using detail::Float4;
    const detail::LatticeAxis az = detail::latticeAxis(p.z);
    // While x and y equal the cached ones their cells are the cached cells too, so a walk
    // along z floors only z.
    if (slot.xyValid && p.x == slot.cachedX && p.y == slot.cachedY) {
        if (az.cell != slot.cell[2]) {
            cacheCell(slot, slot.cell[0], slot.cell[1], az.cell);
            cacheXY(slot, p.x, p.y, detail::latticeAxis(p.x).fraction,
                    detail::latticeAxis(p.y).fraction);
        }
    } else {
        const detail::LatticeAxis ax = detail::latticeAxis(p.x);
        const detail::LatticeAxis ay = detail::latticeAxis(p.y);
        if (!slot.cellValid || ax.cell != slot.cell[0] || ay.cell != slot.cell[1] ||
            az.cell != slot.cell[2])
            cacheCell(slot, ax.cell, ay.cell, az.cell);
        cacheXY(slot, p.x, p.y, ax.fraction, ay.fraction);
    }
    const float rz = az.fraction;
    const Float4 dz = detail::lanes(rz, rz, rz - 1.0f, rz - 1.0f);
    const Float4 ux = detail::broadcast(slot.fadeX);
    const Float4 uy = detail::broadcast(slot.fadeY);
    const Float4 uz = detail::broadcast(detail::fade(rz));
    // trilinearLanes for the three channels together: the y and z steps of two or three
    // channels share one four-lane operation each, in the same operation order.
    Float4 x[3];
    for (int k = 0; k < 3; ++k) {
        const Float4 left = detail::load4(slot.xyTerms[k]) + detail::load4(slot.gradientZ[k]) * dz;
        const Float4 right =
            detail::load4(slot.xyTerms[k] + 4) + detail::load4(slot.gradientZ[k] + 4) * dz;
        x[k] = left + (right - left) * ux;
    }
    const auto alongY = [&](Float4 a, Float4 b) {
        const Float4 low = detail::evenLanes(a, b);
        return low + (detail::oddLanes(a, b) - low) * uy;
    };
    // Lanes: channel 0 at y 0 and 1, channel 1 at y 0 and 1; then channel 2 twice over.
    const Float4 y01 = alongY(x[0], x[1]);
    const Float4 y2 = alongY(x[2], x[2]);
    const Float4 low = detail::evenLanes(y01, y2);
    float out[4];
    detail::store4(out, low + (detail::oddLanes(y01, y2) - low) * uz);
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
