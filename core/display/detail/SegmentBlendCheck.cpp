#include "display/detail/SegmentBlendCheck.h"

#include <cmath>

namespace velloran::detail {

namespace {

constexpr float blendThreshold = 0.01f;
// Either side of the base at which the power meets the threshold, inputs this far away in
// relative terms move the power at least as far (the exponent is 1 or more), thousands of
// times its rounding: their answer is known without it.
constexpr double bandHalfWidth = 1e-5;

} // namespace

SegmentBlendCheck::SegmentBlendCheck(float densityFraction) : exponent_(1.0f / densityFraction) {
    if (!(exponent_ >= 1.0f) || !std::isfinite(exponent_))
        return;
    const double base = std::pow(double(blendThreshold), 1.0 / double(exponent_));
    low_ = float(base * (1.0 - bandHalfWidth));
    high_ = float(base * (1.0 + bandHalfWidth));
    bounded_ = low_ > 0.0f && high_ < 1.0f;
}

bool SegmentBlendCheck::operator()(float lo, float hi) const {
    if (!(lo >= 0.15f && hi < 1.0f))
        return false;
    const float x = 1.0f - hi;
    if (bounded_) {
        if (x < low_)
            return false;
        if (x > high_)
            return true;
    }
    return std::pow(x, exponent_) >= blendThreshold;
}

} // namespace velloran::detail
