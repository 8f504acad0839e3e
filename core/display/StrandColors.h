#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class StrandSet;

// Per-strand or per-point colours of strand lines, written straight into the renderer's
// buffers. Immutable once shared; the channel pointers point into `strands`, which it holds.
struct StrandColors {
    std::shared_ptr<const StrandSet> strands;
    // One RGB per strand; may be empty when the colour channels are used.
    std::vector<Vec3f> colors;
    // The set's own "colorR", "colorG", "colorB", when used (all three or none).
    const std::vector<float>* colorR = nullptr;
    const std::vector<float>* colorG = nullptr;
    const std::vector<float>* colorB = nullptr;
    bool channelsPerPoint = false;
    const std::vector<float>* iridescence = nullptr; // per point
    const std::vector<float>* wetness = nullptr;
    bool wetnessPerPoint = true;
    bool visibleHairColors = false;
    // 0: none; else odd, and equal keys mean equal colours.
    uint64_t key = 0;

    // The RGB of a strand at one of its points (a global point index): the colour channels
    // (through visibleHairColor when asked), else the strand's colour.
    Vec3f baseColor(uint64_t strand, uint64_t point) const;
    // The fourth component the strand shaders decode: iridescence + 1 without wetness, else
    // round(1000 wetness) + 4 + iridescence / 2 (both clamped to [0, 1]).
    float shadeValue(uint64_t strand, uint64_t point) const;
    // (base RGB, shade value) for every point; the range form writes the points of the strands
    // [first, end) from dst on. No-ops without strands. dst holds 4 floats per point.
    void writeColors(float* dst) const;
    void writeColors(float* dst, uint64_t first, uint64_t end) const;
    // writeColors into a new array.
    std::vector<float> pointColors() const;
};

} // namespace velloran
