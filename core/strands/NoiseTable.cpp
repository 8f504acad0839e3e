/*
 * Evaluates several octaves of three-channel gradient noise, keeping for each octave the last
 * lattice cell and the part of the result that depends on x and y. A sample first brings an
 * octave's slot up to date through enterCell, which reloads the cell, steps it up by one or
 * refreshes the x-y terms. Then octaveValue adds the z part and interpolates. The gradients must
 * be loaded before the x-y terms are computed from them, and both must match the sample's cell
 * when octaveValue runs.
 */
#include "strands/NoiseTable.h"

#include "strands/GradientNoise.h"
#include "strands/detail/latticeGradients.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

NoiseTable::NoiseTable(uint64_t seed, int32_t octaves, const float* weights) {
    octaveCount_ = octaves < 1 ? 1 : (octaves > kMaxOctaves ? kMaxOctaves : octaves);
    weights_.fill(1.0f);
    for (int32_t i = 0; i < octaveCount_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Each octave gets a seed of its own, so the octaves read different gradients at the same
        // lattice corner.
        slots_[k].seed = hashCombine(seed, static_cast<uint64_t>(i));
        if (weights != nullptr)
            weights_[k] = weights[i];
    }
}

// Leaves the x-y terms stale: they were built from the old gradients, so a cacheXY call has to
// follow before the slot is evaluated.
void NoiseTable::cacheCell(OctaveSlot& slot, int64_t cx, int64_t cy, int64_t cz) {
    uint64_t hashes[8];
    latticeCornerHashes(cx, cy, cz, slot.seed, hashes);
    for (int k = 0; k < 3; ++k)
        for (int half = 0; half < 2; ++half) {
            detail::Float4 gx, gy, gz;
            detail::gradientLanes(hashes, half == 0 ? detail::kLeftCorners : detail::kRightCorners,
                                  k, gx, gy, gz);
            detail::store4(slot.gradientX[k] + 4 * half, gx);
            detail::store4(slot.gradientY[k] + 4 * half, gy);
            detail::store4(slot.gradientZ[k] + 4 * half, gz);
        }
    slot.cell[0] = cx;
    slot.cell[1] = cy;
    slot.cell[2] = cz;
    slot.cellValid = true;
}

// Needs valid x-y terms as well as a valid cell. The terms move with the gradients because x and
// y, and hence the corner offsets, stay the same.
void NoiseTable::stepUp(OctaveSlot& slot) {
    // Modulo 2^64, as the corner hashes count.
    const auto cz = static_cast<int64_t>(static_cast<uint64_t>(slot.cell[2]) + 1u);
    uint64_t hashes[8];
    latticeCornerHashes(slot.cell[0], slot.cell[1], cz, slot.seed, hashes);
    const float dx[2] = {slot.fractionX, slot.fractionX - 1.0f};
    const float dy[2] = {slot.fractionY, slot.fractionY - 1.0f};
    for (int k = 0; k < 3; ++k)
        for (int half = 0; half < 2; ++half) {
            const int* corners = half == 0 ? detail::kLeftCorners : detail::kRightCorners;
            float* gx = slot.gradientX[k] + 4 * half;
            float* gy = slot.gradientY[k] + 4 * half;
            float* gz = slot.gradientZ[k] + 4 * half;
            float* xy = slot.xyTerms[k] + 4 * half;
            // Lanes 0 and 1 are the lower z face at y offsets 0 and 1, lanes 2 and 3 the upper
            // face in the same order. The old upper face is copied down before its lanes are
            // overwritten.
            for (int lane = 0; lane < 2; ++lane) {
                gx[lane] = gx[lane + 2];
                gy[lane] = gy[lane + 2];
                gz[lane] = gz[lane + 2];
                xy[lane] = xy[lane + 2];
                const float* row =
                    detail::kGradientRows[detail::gradientIndex(hashes[corners[lane + 2]], k)];
                gx[lane + 2] = row[0];
                gy[lane + 2] = row[1];
                gz[lane + 2] = row[2];
                xy[lane + 2] = row[0] * dx[half] + row[1] * dy[lane];
            }
        }
    slot.cell[2] = cz;
}

// rx and ry must be the fractions of x and y within the cell already cached. The position itself
// is kept too, since enterCell and sampleAlongZ compare it exactly to decide on reuse.
void NoiseTable::cacheXY(OctaveSlot& slot, float x, float y, float rx, float ry) {
    const detail::Float4 dx[2] = {detail::broadcast(rx), detail::broadcast(rx - 1.0f)};
    const detail::Float4 dy = detail::lanes(ry, ry - 1.0f, ry, ry - 1.0f);
    for (int k = 0; k < 3; ++k)
        for (int half = 0; half < 2; ++half)
            detail::store4(slot.xyTerms[k] + 4 * half,
                           detail::load4(slot.gradientX[k] + 4 * half) * dx[half] +
                               detail::load4(slot.gradientY[k] + 4 * half) * dy);
    slot.fractionX = rx;
    slot.fractionY = ry;
    slot.fadeX = detail::fade(rx);
    slot.fadeY = detail::fade(ry);
    slot.cachedX = x;
    slot.cachedY = y;
    slot.xyValid = true;
}

inline void NoiseTable::enterCell(OctaveSlot& slot, const Vec3f& p, const detail::LatticeAxis& az) {
    // While x and y equal the cached ones their cells are the cached cells too, so a walk
    // along z floors only z.
    if (slot.xyValid && p.x == slot.cachedX && p.y == slot.cachedY) {
        // Subtracting as unsigned avoids signed overflow at the ends of the range. Going from cell
        // 4 to 5 steps up, while 4 to 3 or 4 to 7 reloads the whole cell below.
        if (static_cast<uint64_t>(az.cell) - static_cast<uint64_t>(slot.cell[2]) == 1u) {
            stepUp(slot);
        } else if (az.cell != slot.cell[2]) {
            cacheCell(slot, slot.cell[0], slot.cell[1], az.cell);
            cacheXY(slot, p.x, p.y, slot.fractionX, slot.fractionY);
        }
    } else {
        const detail::LatticeAxis ax = detail::latticeAxis(p.x);
        const detail::LatticeAxis ay = detail::latticeAxis(p.y);
        // A move in x or y within the same cell keeps the gradients; just the x-y terms are
        // computed again.
        if (!slot.cellValid || ax.cell != slot.cell[0] || ay.cell != slot.cell[1] ||
            az.cell != slot.cell[2])
            cacheCell(slot, ax.cell, ay.cell, az.cell);
        cacheXY(slot, p.x, p.y, ax.fraction, ay.fraction);
    }
}

inline Vec3f NoiseTable::octaveValue(const OctaveSlot& slot, float rz) {
    using detail::Float4;
    const Float4 dz = detail::lanes(rz, rz, rz - 1.0f, rz - 1.0f);
    const Float4 ux = detail::broadcast(slot.fadeX);
    const Float4 uy = detail::broadcast(slot.fadeY);
    const Float4 uz = detail::broadcast(detail::fade(rz));
    // trilinearLanes for the three channels together: the y and z steps of two or three
    // channels share one four-lane operation each, in the same operation order.
    Float4 x[3];
    // The corners at x offset 0 and at x offset 1 are blended first, leaving four values per
    // channel that differ in y (even against odd lanes) and in z (first against last pair).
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
    // The y step has left pairs that differ in z, so even lanes now hold the lower face and odd
    // lanes the upper. The fourth output lane repeats channel 2 and is dropped.
    const Float4 low = detail::evenLanes(y01, y2);
    float out[4];
    detail::store4(out, low + (detail::oddLanes(y01, y2) - low) * uz);
    return {out[0], out[1], out[2]};
}

void NoiseTable::sampleAlongZ(float x, float y, const float* z, std::size_t count, Vec3f* out) {
    std::fill(out, out + count, Vec3f{});
    float norm = 0.0f;
    float amplitude = 1.0f;
    float scale = 1.0f;
    for (int32_t i = 0; i < octaveCount_; ++i) {
        const auto o = static_cast<std::size_t>(i);
        // A zero weight skips the work, yet the octave's amplitude still enters norm below. With
        // weights 1, 0, 1 the octaves add shares 1 and 0.25, and the sum is divided by 1.75.
        if (weights_[o] != 0.0f) {
            OctaveSlot& slot = slots_[o];
            const float share = weights_[o] * amplitude;
            Vec3f p{x * scale, y * scale, 0.0f};
            for (std::size_t k = 0; k < count; ++k) {
                p.z = z[k] * scale;
                const detail::LatticeAxis az = detail::latticeAxis(p.z);
                // Repeats enterCell's reuse test in short form, so a run of samples inside one
                // cell goes straight to the interpolation.
                if (!slot.xyValid || p.x != slot.cachedX || p.y != slot.cachedY ||
                    az.cell != slot.cell[2])
                    enterCell(slot, p, az);
                out[k] += octaveValue(slot, az.fraction) * share;
            }
        }
        norm += amplitude;
        amplitude *= 0.5f;
        scale *= 2.0f;
    }
    for (std::size_t k = 0; k < count; ++k)
        out[k] = out[k] / norm;
}

Vec3f NoiseTable::sample(const Vec3f& position) {
    Vec3f out;
    // The one-point case runs the same code, so both entry points agree, and the caches carry over
    // to the next call.
    sampleAlongZ(position.x, position.y, &position.z, 1, &out);
    return out;
}

} // namespace velloran
