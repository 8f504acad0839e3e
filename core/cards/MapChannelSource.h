#pragma once

#include <cstdint>

namespace velloran {

// One parsed channel spec of a card-map file: a component of a map kind, or a constant.
struct MapChannelSource {
    int32_t source = -1;   // index into cardMapDescriptions; -1 for a constant
    int32_t component = 0; // 0 for one-channel maps and constants
    float constant = 0.0f; // 0 to 1
    bool invert = false;   // 1 minus the value
    bool optional = false; // only there when the groom has the map
};

} // namespace velloran
