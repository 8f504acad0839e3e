#pragma once

#include <cstdint>

namespace velloran {

// How generateChildren lays child guides out inside their parents' tubes. Spreads and jitter
// are in units of the tube's half-size; the defaults are the guides panel's.
struct ChildGuideSettings {
    uint64_t count = 1;        // children per parent guide
    float rootSpread = 0.8f;   // radius of the roots across the tube
    float tipSpread = 1.0f;    // radius at the tip
    float twist = 0.0f;        // radians about the parent's axis, from 0 at the root to the tip
    float jitter = 0.1f;       // random shift of the tip, per axis in [-jitter, jitter)
    float widthFactor = 0.35f; // children's widths relative to the parent's
    uint64_t seed = 0;         // varies the layout
};

} // namespace velloran
