#pragma once

#include <cstdint>

namespace velloran {

class ParamSet;

// How many centres a Clump picks among its strands and how freely they lie.
struct PlanSettings {
    // About this many clumps (clumpBy "count"), else 0.
    int64_t count = 0;
    // Centres about this far apart (clumpBy "size"), else 0.
    float size = 0.0f;
    // 0 to 2: how far each centre moves from its even spot toward a random one.
    float randomness = 0.0f;

    // False when count is 0 and size is not a finite number above 0.
    bool yieldsClumps() const;
};

// Reads clumpBy, then size or count, then randomness (clamped to 0 to 2).
PlanSettings readPlanSettings(const ParamSet& params);

} // namespace velloran
