#pragma once

#include "strands/Ramp.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalarField;
class StrandSet;

// What one RenderData evaluation writes opacity with, resolved before its parallel pass.
struct OpacityPass {
    const StrandSet* strands = nullptr;
    // Validated against `strands`.
    const ScalarField* opacity = nullptr;
    Ramp profile;
    // profile at j / (m - 1) for the set's uniform point count m; empty when mixed.
    std::vector<float> table;
    float random = 0.0f;
    uint64_t seed = 0;
    float* out = nullptr;
};

// Writes each point of strand i: the strand's opacity (less a random share drawn from its id and
// the seed) times the profile at the point's share of the strand, clamped to [0, 1].
void writeStrandOpacity(const OpacityPass& pass, uint64_t strand);

} // namespace velloran
