#pragma once

#include "app/overlay/RGB.h"

#include <string>

namespace velloran::app {

// The values of the groom's HairColor node as the main window reads them from the graph; the
// defaults are the node's.
struct GroomColor {
    std::string node; // the node's name; empty when the graph has no HairColor node
    float melanin = 0.35f;
    float redness = 0.2f;
    float roughness = 0.5f;
    bool picked = false; // "mode" is "color"
    RGB color{0.8f, 0.8f, 0.8f};
    RGB tipColor{0.55f, 0.42f, 0.28f};
    float tipStrength = 0.0f;
    float hueRandom = 0.0f;
    float saturationRandom = 0.0f;

    bool operator==(const GroomColor&) const = default;
};

} // namespace velloran::app
