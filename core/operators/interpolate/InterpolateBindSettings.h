#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran {

class ParamSet;
class PartLines;

// How one evaluation binds roots to guides, from the node's parameters and a guide count.
struct InterpolateBindSettings {
    int64_t neighbors = 0;
    // min(neighbors, guide count).
    uint64_t kept = 0;
    // Guides examined per root: 1 for a lone nearest guide without parts or surface distances,
    // else min(max(4 kept + 2, 8), guide count), so at most 66.
    uint64_t candidates = 0;
    bool single = false;
    float reach = 1.5f;
    float power = 2.0f;
    bool followSurface = false;
    float surfaceLimit = 0.0f;
    // The part lines when respectParts is on, else null.
    const PartLines* parts = nullptr;
};

// The settings for the parameters; followSurface (and with it surfaceLimit) only with the scalp.
InterpolateBindSettings interpolateBindSettings(const ParamSet& params, std::size_t guideCount,
                                                const PartLines* parts, bool scalpConnected);

// The same settings with kept and candidates recounted for fewer guides (a region's).
InterpolateBindSettings forGuideCount(InterpolateBindSettings settings, std::size_t guideCount);

} // namespace velloran
