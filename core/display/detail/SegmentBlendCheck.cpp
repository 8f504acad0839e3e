#include "display/detail/SegmentBlendCheck.h"

#include <cmath>

namespace velloran::detail {

namespace {

// Either side of the base at which the power meets the threshold, inputs this far away in
// relative terms move the power at least as far (the exponent is 1 or more), thousands of
// times its rounding: their answer is known without it.
constexpr double bandHalfWidth = 1e-5;

} // namespace

SegmentBlendCheck::SegmentBlendCheck(float densityFraction) : exponent_(1.0f / densityFraction) {
    if (!(exponent_ >= 1.0f) || !std::isfinite(exponent_))
        return;
    const double base = std::pow(double(threshold), 1.0 / double(exponent_));
    low_ = float(base * (1.0 - bandHalfWidth));
    high_ = float(base * (1.0 + bandHalfWidth));
    bounded_ = low_ > 0.0f && high_ < 1.0f;
}

} // namespace velloran::detail
