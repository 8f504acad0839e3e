#pragma once

#include "images/BrushFalloff.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

struct BrushParams;
struct BrushToolSettings;
struct VertexNeighbors;
class TexturePaint;

// What a map-paint stamp writes into; the caller owns what the pointers point to. A stamp writes
// the vertex values when set, else the texture, else nothing.
struct MapPaintTarget {
    std::vector<float>* values = nullptr;      // a "vertices" map, channels per vertex
    const VertexNeighbors* topology = nullptr; // for smoothing the vertex values
    TexturePaint* texture = nullptr;           // a "texture" map
    int32_t channels = 1;                      // 1 or 4
};

// What one map-paint stamp does.
struct MapStampPlan {
    bool smooth = false;
    int32_t passes = 1;
    float amount = 1.0f;   // smoothing per pass
    float strength = 1.0f; // painting toward the colour
    std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t channelMask = 15; // bit i writes channel i
    BrushFalloff falloff;
    int32_t symmetryAxis = -1; // 0 x, 1 y, 2 z, -1 none
    float symmetryCenter = 0.0f;
    bool topologySymmetry = false;
};

// The plan of one dab (the per-dab brush copy, pressure and Ctrl already applied): a smooth dab
// smooths scale x smoothStrength in as many passes of at most 1 as that needs, a paint dab paints
// once toward the paint colour (inverted with `invert`) of a 4-channel map or the dab's value of
// a 1-channel one.
MapStampPlan strokeStampPlan(const BrushToolSettings& settings, const BrushParams& dab,
                             int32_t channels, bool invert, float smoothingScale);

} // namespace velloran
