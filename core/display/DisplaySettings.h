#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <string>

namespace velloran {

// A linear RGBA colour of the display.
using DisplayRgba = std::array<float, 4>;

// What the viewport shows. Owned by the host and passed whole to every build; fields only the
// renderer reads travel with the rest. Colours are linear RGB(A) in [0, 1].
struct DisplaySettings {
    Vec3f strandColor{0.62f, 0.45f, 0.28f};
    // Lit solid strands take their colours from the groom's colour channels or melanin.
    bool lookColors = true;
    // Look colours are shown as the colour such a hair shows, not the raw hair colour.
    bool visibleHairColors = false;
    // 0 solid / lit, 1 colour set, 2 attribute, 3 random, 4 clump, 5 density.
    int32_t colorMode = 0;
    // The scalp colour set (mode 1) or the per-strand channel (modes 2 and 4).
    std::string colorSource = "clumpId";
    float colorMin = 0.0f;
    float colorMax = 1.0f;
    bool ribbons = false;
    float ribbonWidth = 1.0f;
    bool widthCoverage = true;
    bool coverageAtFullDensity = true;
    bool clumpLod = true;
    float clumpLodError = 0.175f;
    bool litLines = true;
    // While a stroke is active: 0 strands as usual, 1 dimmed, 2 hidden with instances, cards
    // and strand meshes.
    int32_t strokeDisplay = 1;
    bool cardView = false;
    bool showInstances = true;
    bool showGuides = true;
    bool showTubes = false;
    // Sizes the guide dots only (added to guidePointSize); in no group key.
    float guideWidth = 4.0f;
    Vec3f guideColor{0.0097f, 0.184f, 0.888f};
    bool useGuidePalette = true;
    // 0 by level, 1 by attribute, 2 random per group.
    int32_t guideColorMode = 0;
    std::string guideAttribute;
    int32_t activeGuideLevel = -1;
    // 0 no dots, 1 roots and tips, 2 every point.
    int32_t guidePoints = 2;
    int32_t guideSmoothing = 4;
    int32_t guidePointCount = 6;
    // Names separated by spaces or commas.
    std::string hiddenGroups;
    // Entries "name:#rrggbb" (sRGB) separated by spaces.
    std::string groupColors;
    bool showFlow = true;
    bool showCards = false;
    bool cardOption = false;
    bool showStrandMesh = false;
    bool strandMeshOption = false;
    std::array<Vec3f, 5> guidePalette{{{0.02f, 0.2f, 0.92f},
                                       {0.03f, 0.6f, 0.27f},
                                       {1.0f, 0.56f, 0.05f},
                                       {1.0f, 0.07f, 0.08f},
                                       {0.9f, 0.9f, 0.9f}}};
    float guidePointSize = 6.0f;
    DisplayRgba selectedGuideColor{1.0f, 1.0f, 1.0f, 1.0f};
    DisplayRgba softSelectedGuideColor{1.0f, 0.55f, 0.15f, 1.0f};
    Vec3f frozenGuideColor{0.45f, 0.6f, 0.85f};
    DisplayRgba partColor{1.0f, 0.2f, 0.15f, 1.0f};
    DisplayRgba flowArrowColor{1.0f, 0.55f, 0.1f, 1.0f};
    DisplayRgba flowFieldColor{0.62f, 0.7f, 0.8f, 1.0f};
    DisplayRgba tubeColor{0.55f, 0.55f, 0.6f, 1.0f};
    DisplayRgba instanceColor{0.75f, 0.9f, 1.0f, 1.0f};
    DisplayRgba cardColor{0.58f, 0.5f, 0.42f, 1.0f};
    Vec3f clumpCenterColor{1.0f, 0.3f, 0.85f};
    uint64_t guideRevision = 1;
};

} // namespace velloran
