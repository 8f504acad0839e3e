/*
 * Turns a camera into a near and a far level of detail, handing the previous levels to
 * quantizeLodLevel. An orthographic view has one scale at every depth, so both levels are equal; a
 * perspective view divides the focal length by the nearest and the farthest depth.
 */
#include "display/strandLodView.h"

#include "display/lodLevels.h"

#include <climits>
#include <cmath>

namespace velloran {

LodView strandLodView(const Vec3f& eye, const Vec3f& viewDirection, float focalPixels,
                      bool orthographic, const Vec3f& center, const Vec3f& target,
                      const LodView& previous) {
    LodView view;
    view.focalPixels = focalPixels;
    view.orthographic = orthographic;
    if (!(focalPixels > 0.0f) || !std::isfinite(focalPixels))
        return view;
    if (orthographic) {
        view.nearLevel = quantizeLodLevel(focalPixels, previous.nearLevel);
        view.farLevel = view.nearLevel;
        return view;
    }
    // With depth 10 and r 2 the scales are focalPixels / 8 and focalPixels / 12.
    const float depth = dot(target - eye, normalized(viewDirection));
    const float r = length(center - target);
    // The negated comparison refuses NaN as well.
    if (!(depth - r > 0.0f) || !std::isfinite(depth + r))
        return view;
    const int32_t nearLevel = quantizeLodLevel(focalPixels / (depth - r), previous.nearLevel);
    const int32_t farLevel = quantizeLodLevel(focalPixels / (depth + r), previous.farLevel);
    // Both levels are set together or not at all.
    if (nearLevel != INT_MIN && farLevel != INT_MIN) {
        view.nearLevel = nearLevel;
        view.farLevel = farLevel;
    }
    return view;
}

LodView strandLodView(const Vec3f& eye, const Vec3f& viewDirection, float focalPixels,
                      bool orthographic, const Vec3f& center, const LodView& previous) {
    return strandLodView(eye, viewDirection, focalPixels, orthographic, center, center, previous);
}

} // namespace velloran
