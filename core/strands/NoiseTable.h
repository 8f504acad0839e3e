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
    struct OctaveSlot {
        uint64_t seed = 0;
        int64_t cell[3] = {0, 0, 0};
        bool cellValid = false;
        // [channel][axis][corner]
        float gradients[3][3][8] = {};
        float cachedX = 0.0f;
        float cachedY = 0.0f;
        bool xyValid = false;
        float fadeX = 0.0f;
        float fadeY = 0.0f;
        // [channel][corner]: gradient x (x fraction - corner x) + gradient y (y fraction - ...)
        float xyTerms[3][8] = {};
    };

    Vec3f sampleOctave(OctaveSlot& slot, const Vec3f& p);

    std::array<OctaveSlot, kMaxOctaves> slots_;
    std::array<float, kMaxOctaves> weights_;
    int32_t octaveCount_ = 1;
};

} // namespace velloran
