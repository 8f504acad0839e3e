#pragma once

#include "cards/CardMapOptions.h"
#include "cards/CardMapPreset.h"

#include <cstdint>
#include <optional>

namespace velloran::app {

// What one export writes; each export reads the fields that concern it. A plain value, copied
// whole for every export.
struct ExportOptions {
    // Frames of the document's frame rate.
    double frameStart = 1.0;
    double frameEnd = 1.0;
    double frameStep = 1.0;
    float density = 1.0f;
    bool groomGroups = true;
    bool guides = true;
    // None: left out when the feathers have a rachis mesh.
    std::optional<bool> shafts;
    bool featherGuides = false;
    bool iridescenceAsAo = false;
    float barbDensity = 1.0f;
    float barbWidth = 1.0f;
    int barbPoints = 0;
    float scale = 1.0f;
    int pointsPerStrand = 0;
    // 0: the Cards node's own.
    int cardsResolution = 0;
    float occlusion = 1.0f;
    CardMapPreset mapPreset;
    CardMapOptions maps;

    // The number of frame samples, sample i at frameStart + i x frameStep: 1 for a step not
    // above 0 (NaN too), an end before the start or a range that gives no count; at most 2^53,
    // past which doubles no longer tell frames apart.
    uint64_t frameCount() const;
};

} // namespace velloran::app
