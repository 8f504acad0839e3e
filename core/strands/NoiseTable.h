#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velloran {

namespace detail {
struct LatticeAxis;
}

// vectorFbmNoise with fixed seed, octaves (1 to 8) and weights, sped up for many samples
// along a line: per octave it caches the lattice cell's gradients and the x-y part of the dot
// products, so samples that change only z reuse both while they stay in one cell. A flat
// object without heap memory; sample() changes the caches, so each thread or strand body
// uses its own table.
class NoiseTable {
public:
    static constexpr int32_t kMaxOctaves = 8;

    // octaves clamped to [1, 8]; weights (when given) holds at least that many floats, else
    // every weight is 1.
    NoiseTable(uint64_t seed, int32_t octaves, const float* weights = nullptr);

    // The value of vectorFbmNoise(position, seed, octaves, weights), up to rounding.
    Vec3f sample(const Vec3f& position);
    // out[k] = sample({x, y, z[k]}) for k < count, bit for bit, sped up for a walk along z:
    // octave by octave over all the points, each cell entered from below reusing the face it
    // shares with the one before.
    void sampleAlongZ(float x, float y, const float* z, std::size_t count, Vec3f* out);

    int32_t octaveCount() const { return octaveCount_; }
    float weight(int32_t octave) const { return weights_[static_cast<std::size_t>(octave)]; }

private:
    // The caches are read only while their flags say so; they are not cleared, so that a
    // table is cheap to build per strand. Per-corner arrays are in lane order: corners 0, 2, 4,
    // 6 (x offset 0), then 1, 3, 5, 7, so that the z part and the interpolation are four-lane
    // operations.
    struct OctaveSlot {
        uint64_t seed = 0;
        int64_t cell[3];
        bool cellValid = false;
        // [channel][lane corner]
        alignas(16) float gradientX[3][8];
        alignas(16) float gradientY[3][8];
        alignas(16) float gradientZ[3][8];
        float cachedX;
        float cachedY;
        bool xyValid = false;
        float fractionX;
        float fractionY;
        float fadeX;
        float fadeY;
        // gradient x (x fraction - corner x) + gradient y (y fraction - corner y)
        alignas(16) float xyTerms[3][8];
    };

    static void cacheCell(OctaveSlot& slot, int64_t cx, int64_t cy, int64_t cz);
    // From the cached cell to the one above it (z + 1) at the cached x and y: the face they
    // share moves over (lanes 2, 3 to 0, 1), and only the far face is looked up.
    static void stepUp(OctaveSlot& slot);
    static void cacheXY(OctaveSlot& slot, float x, float y, float rx, float ry);
    // Caches the cell of p, whose z axis is az, and its x-y terms, unless they are cached.
    static void enterCell(OctaveSlot& slot, const Vec3f& p, const detail::LatticeAxis& az);
    // The octave's value at z fraction rz inside the cached cell.
    static Vec3f octaveValue(const OctaveSlot& slot, float rz);

    std::array<OctaveSlot, kMaxOctaves> slots_;
    std::array<float, kMaxOctaves> weights_;
    int32_t octaveCount_ = 1;
};

} // namespace velloran
