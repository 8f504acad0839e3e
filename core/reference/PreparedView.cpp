/*
 * Tells what one view shows at a mesh point. probe projects the point to the grid, drops it when
 * it is outside or hidden, reads the matte, and turns the field's flat direction into the normal
 * of a plane in mesh space.
 */
#include "reference/PreparedView.h"

#include "reference/sampleImage.h"

#include <algorithm>

namespace velloran {

bool PreparedView::occluded(float x, float y, float pointDepth) const {
    if (depth.empty())
        return false;
    const float d = depth[pixelIndex(x, y)];
    // With d = 2 and a tolerance of 0.05, points deeper than 2.07 are hidden. An infinite d hides
    // nothing.
    return pointDepth > d + depthTolerance + 0.01f * d;
}

bool PreparedView::contains(float x, float y) const {
    return x >= 0.0f && x < static_cast<float>(width) && y >= 0.0f &&
           y < static_cast<float>(height);
}

std::size_t PreparedView::pixelIndex(float x, float y) const {
    // The inner max keeps the upper bound at 0 or more, as std::clamp needs, when the width is 0.
    const int32_t px = std::clamp(static_cast<int32_t>(x), 0, std::max(width - 1, 0));
    const int32_t py = std::clamp(static_cast<int32_t>(y), 0, std::max(height - 1, 0));
    return static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(px);
}

ViewProbe PreparedView::probe(const Vec3f& p, bool wide) const {
    ViewProbe result;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // contains must come before occluded, whose clamped index would test an outside point against
    // a border pixel.
    if (!camera.project(p, x, y, &z) || !contains(x, y) || occluded(x, y, z))
        return result;
    if (sampleImage(wide ? wideMatte : matte, x, y, 0) < 0.5f) {
        result.hit = 0;
        return result;
    }
    result.hit = 1;
    float dx = 0.0f, dy = 0.0f, confidence = 0.0f;
    // The field may have its own resolution: x = 100 on a grid 400 wide reads x = 50 of a field
    // 200 wide.
    if (!field || width < 1 || height < 1 ||
        !field->sample(x * static_cast<float>(field->width) / static_cast<float>(width),
                       y * static_cast<float>(field->height) / static_cast<float>(height), dx, dy,
                       confidence))
        return result;
    result.strength = confidence;
    // Photo y grows down while the camera's up axis points up.
    const Vec3f along = dx * camera.axis(0) - dy * camera.axis(1);
    const Vec3f view = normalized(p - camera.eye());
    // A photo can't show how far the hair tilts towards the camera, so only the plane holding the
    // view ray and the observed direction is known.
    result.normal = normalized(cross(view, along));
    result.hasNormal = true;
    return result;
}

} // namespace velloran
