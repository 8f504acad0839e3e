/*
 * Turns a quantized view into depths and pixel scales.
 */
#include "display/LodView.h"

#include "display/lodLevels.h"

#include <cmath>

namespace velloran {

float LodView::maxScale(float d) const { return ViewScale::of(*this).maxScale(d); }

float LodView::minScale(float d) const { return ViewScale::of(*this).minScale(d); }

ViewScale ViewScale::of(const LodView& view) {
    ViewScale v;
    v.focalPixels = view.focalPixels;
    v.pixelScale = lodLevelPixelScale(view.nearLevel);
    // Without a finite scale no depth can be derived, so both stay 0.
    v.orthographic = view.orthographic || !std::isfinite(v.pixelScale);
    if (!v.orthographic) {
        // Pixels per unit shrink with depth: 1000 focal pixels at 500 per unit put the near depth
        // at 2.
        v.nearDepth = view.focalPixels / v.pixelScale;
        const int32_t far = view.farLevel == INT_MIN ? view.nearLevel : view.farLevel;
        v.farDepth = view.focalPixels / lodLevelPixelScale(far);
    }
    return v;
}

} // namespace velloran
