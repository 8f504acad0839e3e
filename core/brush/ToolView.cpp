/*
 * Turns a matrix and a viewport into rays, an eye position, world lengths and brush callbacks. The
 * constructor derives the viewpoint once and the const methods only read it. Host functions rank
 * differently by method: ray and viewpoint try theirs first even when the view has a size, while
 * projecting and weighing turn to customProject only without one. worldSpan is built on viewpoint
 * and ray, so it follows the host's mappings too.
 */
#include "brush/ToolView.h"

#include "brush/detail/pixelWeight.h"
#include "brush/screenBrush.h"

#include <algorithm>
#include <cmath>

namespace velloran {

// Each early return leaves hasViewpoint false, and viewpoint() then fails unless the host supplies
// customViewpoint.
ToolView::ToolView(const std::array<double, 16>& matrix, double width, double height)
    : ViewProjection(matrix, width, height) {
    if (!hasSize)
        return;
    Vec3f nearPoint;
    Vec3f farPoint;
    if (!unproject(static_cast<float>(width * 0.5), static_cast<float>(height * 0.5), &nearPoint,
                   &farPoint))
        return;
    const Vec3f d = farPoint - nearPoint;
    const float len = length(d);
    if (len < 1e-12f)
        return;
    viewDirection = d / len;
    // Column 2 of the inverse is the world image of the clip direction (0, 0, 1, 0): the eye
    // in homogeneous form, at infinity for an orthographic view.
    const double ex = inverse[8];
    const double ey = inverse[9];
    const double ez = inverse[10];
    const double ew = inverse[11];
    // Homogeneous coordinates have no fixed scale, so w is judged against the largest of the other
    // three. With (0, 0, 5, 1) the limit is 5e-12, the view is perspective and the eye is (0, 0,
    // 5); with w = 0 it is orthographic. The 1e-300 floor keeps m above zero.
    const double m = std::max({std::fabs(ex), std::fabs(ey), std::fabs(ez), 1e-300});
    orthographic = std::fabs(ew) <= m * 1e-12;
    eye = orthographic ? nearPoint
                       : Vec3f{static_cast<float>(ex / ew), static_cast<float>(ey / ew),
                               static_cast<float>(ez / ew)};
    hasViewpoint = true;
}

bool ToolView::project(const Vec3f& point, float* x, float* y) const {
    if (hasSize)
        return ViewProjection::project(point, x, y);
    return customProject && customProject(point, x, y);
}

bool ToolView::ray(float x, float y, Vec3f* origin, Vec3f* direction) const {
    // The host's result is returned as it is: its direction is not normalized here.
    if (customRay)
        return customRay(x, y, origin, direction);
    Vec3f nearPoint;
    Vec3f farPoint;
    if (!unproject(x, y, &nearPoint, &farPoint))
        return false;
    const Vec3f d = farPoint - nearPoint;
    const float len = length(d);
    if (len < 1e-12f)
        return false;
    *origin = nearPoint;
    *direction = d / len;
    return true;
}

bool ToolView::viewpoint(Vec3f* eyeOut, Vec3f* directionOut, bool* orthographicOut) const {
    if (customViewpoint)
        return customViewpoint(eyeOut, directionOut, orthographicOut);
    if (!hasViewpoint)
        return false;
    *eyeOut = eye;
    *directionOut = viewDirection;
    *orthographicOut = orthographic;
    return true;
}

// Casts the ray of the pixel dx further along, meets it with the plane through the point facing
// the viewer, and measures from the point to the hit. Looking along -z at the origin, a shifted
// orthographic ray from (0.5, 0, 10) gives t = 10, the hit (0.5, 0, 0) and the span 0.5. (x, y)
// should be the point's own pixel, or the gap between them is measured as well.
float ToolView::worldSpan(const Vec3f& point, float x, float y, float dx) const {
    Vec3f from;
    Vec3f dir;
    bool ortho = false;
    if (!viewpoint(&from, &dir, &ortho))
        return 0.0f;
    const Vec3f n = ortho ? dir : normalized(point - from);
    Vec3f o;
    Vec3f d;
    if (!ray(x + dx, y, &o, &d))
        return 0.0f;
    const float denom = dot(d, n);
    // A ray almost parallel to the plane would make t explode.
    if (std::fabs(denom) < 1e-9f)
        return 0.0f;
    const float t = dot(point - o, n) / denom;
    if (t <= 0.0f)
        return 0.0f;
    return length(o + d * t - point);
}

BrushReachCallback ToolView::brushReach(float x, float y, float radius) const {
    if (!hasSize)
        return {};
    return screenBrushReach(*this, x, y, radius);
}

BrushWeightCallback ToolView::brushWeight(float x, float y, float radius,
                                          const BrushFalloff& falloff,
                                          std::shared_ptr<const ScalpVisibility> visibility) const {
    if (hasSize)
        return screenBrushWeight(*this, x, y, radius, falloff, std::move(visibility));
    // Captures copies and a share of the visibility, so the callback stays usable after this view
    // is gone.
    return [project = customProject, visibility = std::move(visibility), x, y, radius,
            falloff](const Vec3f& p) {
        float px = 0.0f;
        float py = 0.0f;
        // Calling an empty std::function throws, so it is tested first.
        if (!project || !project(p, &px, &py))
            return 0.0f;
        return detail::pixelWeight(px, py, p, x, y, radius, falloff, visibility.get());
    };
}

} // namespace velloran
