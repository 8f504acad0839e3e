#include "display/LodView.h"

#include "display/lodLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

float LodView::maxScale(float d) const { return ViewScale::of(*this).maxScale(d); }

float LodView::minScale(float d) const { return ViewScale::of(*this).minScale(d); }

ViewScale ViewScale::of(const LodView& view) {
    ViewScale v;
    v.focalPixels = view.focalPixels;
    v.pixelScale = lodLevelPixelScale(view.nearLevel);
    v.orthographic = view.orthographic || !std::isfinite(v.pixelScale);
    if (!v.orthographic) {
        v.nearDepth = view.focalPixels / v.pixelScale;
        const int32_t far = view.farLevel == INT_MIN ? view.nearLevel : view.farLevel;
        v.farDepth = view.focalPixels / lodLevelPixelScale(far);
    }
    return v;
}

float ViewScale::maxScale(float d) const {
    if (orthographic)
        return pixelScale;
    // !(d < 0): a NaN distance stays NaN and gives +infinity, as a point that may be anywhere.
    const float t = nearDepth - (d < 0.0f ? 0.0f : d);
    return t > 0.0f ? focalPixels / t : std::numeric_limits<float>::infinity();
}

float ViewScale::minScale(float d) const {
    if (orthographic)
        return pixelScale;
    return focalPixels / (farDepth + std::max(d, 0.0f));
}

} // namespace velloran
