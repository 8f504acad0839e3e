#pragma once

#include "display/DisplaySettings.h"

#include <algorithm>

namespace velloran::detail {

// Segments per span of the drawn guide curves: guideSmoothing clamped to [1, 16].
inline int guideCurveSegments(const DisplaySettings& settings) {
    return std::clamp(settings.guideSmoothing, 1, 16);
}

} // namespace velloran::detail
