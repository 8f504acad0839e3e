#pragma once

#include "display/DisplaySettings.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velloran {

struct DisplayGeometry;
struct StrandColors;
struct StrandChanges;

inline constexpr uint32_t displayLayerCount = 17;
inline constexpr uint32_t displayGroupCount = 9;

// One entry of the constant layer table; a layer's id is its index.
struct DisplayLayerInfo {
    uint32_t group;
    const char* name;
};

// The 17 layers in drawing-table order: group and name.
inline constexpr std::array<DisplayLayerInfo, displayLayerCount> displayLayerTable{{
    {0, "dimStrands"},
    {0, "strands"},
    {0, "coloredStrands"},
    {0, "ribbons"},
    {1, "instanceMarkers"},
    {1, "instanceMeshes"},
    {1, "scales"},
    {2, "guides"},
    {2, "tubes"},
    {3, "selectedGuides"},
    {3, "softSelectedGuides"},
    {4, "parts"},
    {5, "flowArrows"},
    {5, "flowField"},
    {6, "cards"},
    {7, "scalpMap"},
    {8, "strandMesh"},
}};

// The guides' curves, the layer a moving view thins on a CPU rasteriser.
inline constexpr uint32_t guideCurvesLayer = 7;
static_assert(std::string_view(displayLayerTable[guideCurvesLayer].name) == "guides");

// One slot of the frame. The change fields describe only the last build.
struct DisplayLayer {
    uint32_t id = 0;
    uint32_t group = 0;
    std::string name;
    // What to draw; null or empty: nothing.
    std::shared_ptr<const DisplayGeometry> geometry;
    // Per-strand colours replacing the geometry's without new geometry (layer 2).
    std::shared_ptr<const StrandColors> colors;
    // The tint, set on every build.
    DisplayRgba color{1.0f, 1.0f, 1.0f, 1.0f};
    bool geometryChanged = false;
    bool colorsChanged = false;
    // With new geometry: the strands that differ from what the renderer holds; null: all.
    std::shared_ptr<const StrandChanges> changes;
    // Empty now, but the renderer keeps its previous buffers.
    bool keepPrevious = false;
    uint64_t vertexCount = 0;
    bool hasContent = false;
};

// The guide dots of the frame, one entry per dot.
struct GuidePoints {
    std::vector<Vec3f> positions;
    std::vector<Vec3f> colors;
};

// What a build returns; read-only to everyone but the builder.
struct DisplayFrame {
    std::array<DisplayLayer, displayLayerCount> layers;
    // The groups the last build rebuilt.
    std::array<bool, displayGroupCount> groupRebuilt{};
    GuidePoints guidePoints;
    float guidePointSize = 0.0f;
};

} // namespace velloran
