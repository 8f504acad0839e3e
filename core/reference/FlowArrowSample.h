#pragma once

#include <cstdint>

namespace velloran {

// One sample of a flow arrow or of a painted direction image, working-grid pixels.
struct FlowArrowSample {
    float x = 0.0f;
    float y = 0.0f;
    float dx = 0.0f; // the arrow's direction there, not normalised
    float dy = 0.0f;
    uint8_t directed = 0; // the arrow has a head, so its sign counts
};

} // namespace velloran
