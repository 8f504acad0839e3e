/*
 * Builds the two callbacks of a screen-space brush: a coarse test that discards boxes out of
 * reach, and the weight of a single point in pixels.
 */
#include "brush/screenBrush.h"

#include "brush/detail/pixelWeight.h"

#include <algorithm>
#include <cmath>

namespace velloran {

BrushReachCallback screenBrushReach(const ViewProjection& view, float x, float y, float radius) {
    return [view, x, y, radius](const Vec3f& a, const Vec3f& b) {
        ScreenRect rect;
        if (!projectBox(view, a, b, &rect))
            return true;
        // Gap between centre and rectangle on this axis, 0 within its span: minX 10, maxX 20 and x
        // 4 give max(6, 0, -16) = 6.
        const float dx = std::max({rect.minX - x, 0.0f, x - rect.maxX});
        const float dy = std::max({rect.minY - y, 0.0f, y - rect.maxY});
        // One pixel of slack beyond the radius.
        return (radius + 1.0f) * (radius + 1.0f) > dx * dx + dy * dy;
    };
}

BrushWeightCallback screenBrushWeight(const ViewProjection& view, float x, float y, float radius,
                                      const BrushFalloff& falloff,
                                      std::shared_ptr<const ScalpVisibility> visibility) {
    return [view, x, y, radius, falloff, visibility = std::move(visibility)](const Vec3f& p) {
        float px = 0.0f;
        float py = 0.0f;
        // A point that does not project weighs 0, whereas such a box is kept.
        if (!view.project(p, &px, &py))
            return 0.0f;
        return detail::pixelWeight(px, py, p, x, y, radius, falloff, visibility.get());
    };
}

} // namespace velloran
