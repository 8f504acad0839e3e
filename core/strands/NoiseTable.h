#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>

namespace velloran {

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
        float fadeX;
        float fadeY;
        // gradient x (x fraction - corner x) + gradient y (y fraction - corner y)
        alignas(16) float xyTerms[3][8];
    };

    static void cacheCell(OctaveSlot& slot, int64_t cx, int64_t cy, int64_t cz);
    static void cacheXY(OctaveSlot& slot, float x, float y, float rx, float ry);
    static Vec3f sampleOctave(OctaveSlot& slot, const Vec3f& p);

    std::array<OctaveSlot, kMaxOctaves> slots_;
    std::array<float, kMaxOctaves> weights_;
    int32_t octaveCount_ = 1;
};

} // namespace velloran
