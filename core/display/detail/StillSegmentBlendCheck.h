#pragma once

#include <algorithm>
#include <cmath>

namespace velloran::detail {

// Whether no fragment of a segment whose ends cover at least `lo` and at most `hi` of a pixel on
// their own, as seen from a still eye, is kept opaque by the viewport's line shaders: unlike
// SegmentBlendCheck, whose bounds come from the view's quantized depths and need its margin,
// the ends' coverage is known to the shaders' rounding. They keep every fragment of own
// coverage up to 0.1 opaque; above it a share s^2 (3 - 2s) of the rest, s = (own - 0.1) / 0.3,
// is kept over the coverage c = 1 - (1 - own)^(1 / density), and a fragment is opaque when c is
// at least 0.9999 of what is kept. So every fragment blends when lo is above 0.1, hi below 1,
// and that share at lo outweighs the tolerance at the coverage of hi, with the tolerance taken
// twice for the shaders' rounding.
class StillSegmentBlendCheck {
public:
    explicit StillSegmentBlendCheck(float densityFraction) : exponent_(1.0f / densityFraction) {}

    // Inline: asked of every thin segment.
    bool operator()(float lo, float hi) const {
        if (!(lo > opaqueBelow && hi < 1.0f))
            return false;
        const float s = std::min((lo - opaqueBelow) / 0.3f, 1.0f);
        const float kept = s * s * (3.0f - 2.0f * s);
        // 1 - (1 - hi)^e is at most e * hi for e of 1 or more: most segments pass without the
        // power, which was a seventh of a 1M-strand level-of-detail update.
        if (exponent_ >= 1.0f && blendsAt(std::min(exponent_ * hi, 1.0f), kept))
            return true;
        return blendsAt(1.0f - std::pow(1.0f - hi, exponent_), kept);
    }

    static constexpr float opaqueBelow = 0.1f;

private:
    static bool blendsAt(float coverage, float kept) {
        return 2e-4f * coverage < 0.9999f * (1.0f - coverage) * kept;
    }

    float exponent_;
};

} // namespace velloran::detail
