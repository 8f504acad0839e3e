/*
 * Builds the line geometry drawn over the viewport: hover lines, symmetry seam, brush circle,
 * stroke path and selection box. The overlay is rebuilt whole each time, and its version rises so
 * that a reader can tell it changed. Seam segments are cached, since they depend on the scalp and
 * the symmetry settings but not on the pointer. Points that miss the scalp fall back to the plane
 * through the pivot.
 */
#include "app/strokes/BrushSession.h"

#include "app/strokes/addOverlayPolyline.h"
#include "brush/brushSymmetry.h"
#include "brush/symmetryLines.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SurfacePoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran::app {
namespace {

const std::array<float, 3> seamTint = {1.0f, 0.15f, 0.15f};
const std::array<float, 3> selectionBoxTint = {0.9f, 0.9f, 0.9f};
constexpr int circleSegments = 48;
// The seam floats off the surface by this share of the scalp's diagonal.
constexpr float seamLift = 0.002f;

// Length of the bounding box's diagonal. The box starts inverted, so the first point sets both
// corners.
float scalpDiagonal(const ScalpMesh& scalp) {
    constexpr float big = std::numeric_limits<float>::max();
    Vec3f low{big, big, big};
    Vec3f high{-big, -big, -big};
    for (const Vec3f& p : scalp.points()) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    return length(high - low);
}

// A NaN centre equals nothing, itself included: the seam is built again.
bool sameCenter(float a, float b) { return a == b; }

} // namespace

void BrushSession::clearOverlay() {
    // Nothing is drawn, so the version stays and readers need not refresh.
    if (overlay.indices.empty() && !circleShown)
        return;
    overlay = DisplayGeometry();
    ++overlayVersion;
    circleShown = false;
}

void BrushSession::showSelectionBox(PointerPoint from, PointerPoint to) {
    overlay = DisplayGeometry();
    circleShown = false;
    const float h = static_cast<float>(viewHeight);
    const float x0 = static_cast<float>(from.x);
    const float x1 = static_cast<float>(to.x);
    const float y0 = h - static_cast<float>(from.y);
    const float y1 = h - static_cast<float>(to.y);
    // The first corner is repeated to close the outline.
    const std::array<std::array<float, 2>, 5> corners = {
        {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}};
    std::vector<Vec3f> box;
    for (const std::array<float, 2>& corner : corners) {
        Vec3f hit;
        if (!pivotPlaneHit(corner, &hit))
            break;
        box.push_back(hit);
    }
    // One corner that misses the pivot plane drops the whole box, but the version still rises
    // because the previous overlay is gone.
    if (box.size() == corners.size())
        addOverlayPolyline(overlay, box, selectionBoxTint);
    ++overlayVersion;
}

void BrushSession::hover(PointerPoint point) {
    // During a stroke the tool's hover lines are left out; the seam and the circle still follow
    // the pointer.
    if (host && view.hasSize)
        rebuildOverlay(point, !tool.active);
    else
        clearOverlay();
}

void BrushSession::rebuildOverlay(PointerPoint point, bool hoverLines) {
    overlay = DisplayGeometry();
    circleShown = false;
    const std::array<float, 2> p = viewPoint(point);
    if (hoverLines && host) {
        std::vector<std::vector<Vec3f>> lines;
        guarded("hover", [&] { lines = tool.hover(*host, view, p[0], p[1]); });
        const std::array<float, 3> tint = brushTintForMode(tool.settings);
        for (const std::vector<Vec3f>& line : lines)
            addOverlayPolyline(overlay, line, tint);
    }
    if (host)
        addSeam();
    addBrushCircle(p);
    if (tool.active &&
        (tool.settings.tool == BrushToolKind::part || tool.settings.tool == BrushToolKind::flow))
        addOverlayPolyline(overlay, tool.path, defaultBrushTint());
    ++overlayVersion;
}

void BrushSession::addSeam() {
    const BrushParams& brush = tool.settings.brush;
    // Topology symmetry has no axis, so -1 stands in for it and a change of the axis setting does
    // not rebuild the cached seam.
    const int32_t axis = brush.topologySymmetry ? -1 : brush.symmetryAxis;
    if (!brush.topologySymmetry && (axis < 0 || axis > 2))
        return;
    std::shared_ptr<const ScalpMesh> scalp = host->scalp();
    if (!scalp || scalp->triangles().empty())
        return;
    // The cache holds for one scalp, axis, centre and topology choice; a change in any of them
    // rebuilds the segments.
    if (seamCache.scalp != scalp || seamCache.axis != axis ||
        !sameCenter(seamCache.center, brush.symmetryCenter) ||
        seamCache.topology != brush.topologySymmetry) {
        seamCache.segments = symmetryLines(*scalp, brushSymmetry(brush, scalp.get()),
                                           scalpDiagonal(*scalp) * seamLift);
        // Moved only after the segments are built, as the lines above still read the scalp.
        seamCache.scalp = std::move(scalp);
        seamCache.axis = axis;
        seamCache.center = brush.symmetryCenter;
        seamCache.topology = brush.topologySymmetry;
    }
    // Thousands of segments on a dense scalp, appended on every pointer move: room first.
    const std::size_t points = seamCache.segments.size() & ~std::size_t(1);
    // Three floats a position and four a colour, with room for the circle added next: its 48
    // segments take 49 points and 96 indices.
    overlay.positions.reserve(overlay.positions.size() + 3 * points + 3 * (circleSegments + 1));
    overlay.colors.reserve(overlay.colors.size() + 4 * points + 4 * (circleSegments + 1));
    overlay.indices.reserve(overlay.indices.size() + points + 2 * circleSegments);
    // Two points at a time, so separate segments are not joined. An odd last point was masked off
    // above: 7 becomes 6.
    for (std::size_t k = 0; k < points; k += 2)
        addOverlayPolyline(overlay, &seamCache.segments[k], 2, seamTint);
}

void BrushSession::addBrushCircle(const std::array<float, 2>& p) {
    Vec3f origin, direction;
    if (!view.ray(p[0], p[1], &origin, &direction))
        return;
    Vec3f centre;
    SurfacePoint hit;
    const std::shared_ptr<const ScalpMesh> scalp = host ? host->scalp() : nullptr;
    // The circle lies on the scalp under the pointer, or else on the pivot plane; with neither hit
    // none is drawn.
    if (scalp && !scalp->triangles().empty() && scalp->intersectRay(origin, direction, &hit))
        centre = hit.position;
    else if (!pivotPlaneHit(p, &centre))
        return;
    const BrushToolKind kind = tool.settings.tool;
    // Place and draw show a fixed 6 pixel circle, whatever the radius setting.
    const float pixels =
        kind == BrushToolKind::place || kind == BrushToolKind::draw ? 6.0f : tool.settings.radius;
    const float r = view.worldSpan(centre, p[0], p[1], pixels);
    // Written as a negation so that NaN is refused along with zero and negative spans.
    if (!(r > 0.0f))
        return;
    Vec3f eye, viewDirection;
    bool orthographic = false;
    if (!view.viewpoint(&eye, &viewDirection, &orthographic))
        return;
    // The circle faces the viewer: along the view direction when orthographic, along the line from
    // the eye to the centre in perspective.
    const Vec3f n = orthographic ? viewDirection : normalized(centre - eye);
    // The helper axis must not be near parallel to n, or the cross product shrinks towards zero.
    // For n = (0, 1, 0) the x axis is taken.
    const Vec3f a = std::abs(n.y) < 0.9f ? Vec3f{0.0f, 1.0f, 0.0f} : Vec3f{1.0f, 0.0f, 0.0f};
    // u and v are perpendicular to n and to each other, so stepping the angle traces a circle of
    // radius r.
    const Vec3f u = normalized(cross(a, n));
    const Vec3f v = cross(n, u);
    std::vector<Vec3f> circle(circleSegments + 1);
    for (int i = 0; i < circleSegments; ++i) {
        const float t = static_cast<float>(i) * 6.2831855f / static_cast<float>(circleSegments);
        circle[static_cast<std::size_t>(i)] = centre + r * std::cos(t) * u + r * std::sin(t) * v;
    }
    // The float angle of a whole turn misses 0 by a few ulps: the last point is the first.
    circle.back() = circle.front();
    addOverlayPolyline(overlay, circle, brushTintForKind(tool.settings));
    circleShown = true;
}

bool BrushSession::pivotPlaneHit(const std::array<float, 2>& p, Vec3f* hit) const {
    Vec3f origin, direction, eye, n;
    bool orthographic = false;
    if (!view.ray(p[0], p[1], &origin, &direction) || !view.viewpoint(&eye, &n, &orthographic))
        return false;
    // The plane passes through the pivot, square to the view direction. The floor on the divisor
    // prevents division by zero for a ray lying along the plane. A t of zero, below zero or NaN
    // counts as a miss.
    const float t = dot(pivot - origin, n) / std::max(1e-6f, dot(direction, n));
    if (!(t > 0.0f))
        return false;
    *hit = origin + t * direction;
    return true;
}

} // namespace velloran::app
