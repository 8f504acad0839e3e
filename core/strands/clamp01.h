#pragma once

namespace velloran {

// x limited to [0, 1]; NaN stays NaN, so a broken input shows instead of turning into 0.
inline float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

} // namespace velloran
