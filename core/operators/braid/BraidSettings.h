#pragma once

#include "operators/braid/BraidWeave.h"
#include "strands/Ramp.h"

#include <cstdint>

namespace velloran {

class ParamSet;

// A Braid node's parameters for one evaluation, numbers as floats.
struct BraidSettings {
    BraidWeave weave;
    float width = 0.0f;
    Ramp widthProfile;
    // Weave repeats per unit of braid length.
    float crossings = 0.0f;
    float lobeFill = 0.0f;
    float region = 0.0f;
    float gather = 0.0f;
    float tail = 0.0f;
    float strays = 0.0f;
    float fuzz = 0.0f;
    bool feed = false;
    float feedDistance = 0.0f;
    float feedUntil = 0.0f;
    bool endAtPath = false;
    bool alongScalp = false;
    int64_t seed = 0;
};

// Reads every parameter once, numbers clamped to their limits. Throws GraphError for a style
// that is not one of the four.
BraidSettings readBraidSettings(const ParamSet& params);

} // namespace velloran
