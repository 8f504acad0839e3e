#pragma once

#include <cmath>

namespace velloran::detail {

// A strict weak order on floats that puts NaN after every number (all NaNs equivalent), so that
// selections and sorts stay defined on broken inputs; on numbers it is operator<.
struct NanLastLess {
    bool operator()(float a, float b) const { return a < b || (!std::isnan(a) && std::isnan(b)); }
};

// The larger of the two in that order: NaN wins.
inline float nanLastMax(float a, float b) { return NanLastLess{}(a, b) ? b : a; }

} // namespace velloran::detail
