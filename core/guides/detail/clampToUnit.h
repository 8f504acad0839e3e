#pragma once

namespace velloran::detail {

// v clamped to [0, 1], NaN giving 0, so a NaN share or weight never reaches an index.
inline float clampToUnit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

} // namespace velloran::detail
