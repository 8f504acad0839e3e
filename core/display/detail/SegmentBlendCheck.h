#pragma once

#include <cmath>

namespace velloran::detail {

// Whether every fragment of a segment whose ends cover at least `lo` and at most `hi` of a
// pixel on their own blends in the viewport's line shaders: its own coverage well above the 0.1
// below which fragments are kept opaque (lo at least 0.15), and short of covering its pixels at
// this density (the shaders' 1 - (1 - c)^(1 / density): hi below 1 and
// (1 - hi)^(1 / densityFraction) at least 0.01). The answers are those of that power, which only
// inputs near its threshold pay for: one a segment was a seventh of a 1M-strand level-of-detail
// update.
class SegmentBlendCheck {
public:
    explicit SegmentBlendCheck(float densityFraction);

    // Inline: asked of every thin segment.
    bool operator()(float lo, float hi) const {
        if (!(lo >= 0.15f && hi < 1.0f))
            return false;
        const float x = 1.0f - hi;
        if (bounded_) {
            if (x < low_)
                return false;
            if (x > high_)
                return true;
        }
        return std::pow(x, exponent_) >= threshold;
    }

    static constexpr float threshold = 0.01f;

private:
    float exponent_;
    // 1 - hi below low_ fails, above high_ passes; in between (or without bounds) the power
    // decides.
    float low_ = 0.0f;
    float high_ = 0.0f;
    bool bounded_ = false;
};

} // namespace velloran::detail
