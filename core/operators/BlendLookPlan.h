#pragma once

#include "operators/colorChannels.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velloran {

class StrandSet;

// Opens a writable output channel: (per point, name, present on a, default) -> the values, or
// null when it cannot be opened.
using OutputChannelOpener = std::function<std::vector<float>*(
    bool perPoint, const std::string& name, bool presentOnA, float defaultValue)>;

// How Blend mixes the look of a strand: every channel resolved by name once, so that strands
// only index arrays. Read by every strand task; each writes only its own entries.
struct BlendLookPlan {
    // One per-strand look channel present on a or b.
    struct Look {
        float* out = nullptr;
        const float* aValues = nullptr;
        const float* bValues = nullptr;
        // Read for a strand of a (b) when a (b) lacks the channel.
        float aFallback = 0.0f;
        float bFallback = 0.0f;
    };

    bool colour = false;
    std::array<float*, 3> outColour{};
    // Null when no per-point colour is written.
    std::array<float*, 3> outPointColour{};
    std::array<const float*, 3> aPointColour{};
    std::array<const float*, 3> bPointColour{};
    ColorChannels aSource;
    ColorChannels bSource;
    std::vector<Look> looks;
    // Every output channel could be opened.
    bool ok = true;

    // Mixes strand i's look channels and strand colour by its mean weight x, and its per-point
    // colour (points o to o + n - 1) by each point's weight.
    void apply(uint64_t i, float x, uint64_t o, uint64_t n, const float* pointWeights) const;
};

// 0.35 for "melanin", 0.2 for "melaninRedness", else the set's declared default of the
// per-strand channel (0 when it lacks it).
float lookChannelDefault(const std::string& name, const StrandSet& strands);

// The plan for mixing a's look toward b's: the strand colour when either side has it (a
// per-point colour too when either has one or perPointNeeded), and "melanin",
// "melaninRedness", "specular", "roughness" and "tilt" where either has them. ok is false when
// `open` gave null for a channel.
BlendLookPlan buildBlendLookPlan(const StrandSet& a, const StrandSet& b, bool perPointNeeded,
                                 const OutputChannelOpener& open);

} // namespace velloran
