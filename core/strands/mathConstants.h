#pragma once

#include <numbers>

namespace velloran {

// The float forms of the constants the geometry code shares (pi rounded once to float).
inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
inline constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

} // namespace velloran
