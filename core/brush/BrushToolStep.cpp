/*
 * Carries a stroke from a pointer position to changed guides, parts, flow or paint. Each move
 * becomes a view ray; the first one that hits something anchors the stroke, and later ones are
 * placed relative to that anchor. Shaping brushes turn each point into a dab, while the creation
 * tools place guides or collect a path on the scalp or in the anchor's view plane. The dab helpers
 * derive radius, weights and parameters from the settings, and a preview is published after a move
 * that changed something.
 */
#include "brush/BrushTool.h"

#include "brush/StrokeHost.h"
#include "brush/ToolView.h"
#include "brush/brushStrokes.h"
#include "brush/creationStrokes.h"
#include "brush/pickGuidePoint.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

namespace {

bool hitScalp(const ScalpMesh& scalp, const Vec3f& origin, const Vec3f& direction,
              SurfacePoint& hit) {
    return scalp.intersectRay(origin, direction, &hit, nullptr);
}

} // namespace

void BrushTool::continueStroke(StrokeHost& host, const ToolView& view, float x, float y, float p) {
    pressure = p;
    if (!active)
        return;
    // The flags are cleared so that they tell whether this one move did anything, which decides
    // about publishing; the earlier value is merged back afterwards because `changed` covers the
    // whole stroke.
    const bool before = changed;
    changed = partsFlowTouched = false;
    // Until something is hit, every move counts as the first, so a stroke may start beside the
    // model and anchor when it reaches it.
    strokeAt(host, view, x, y, !anchored);
    const bool publish = changed || partsFlowTouched;
    changed = changed || before;
    if (publish)
        publishPreview(host);
}

void BrushTool::strokeAt(StrokeHost& host, const ToolView& view, float x, float y, bool first) {
    Vec3f origin, direction;
    if (!view.ray(x, y, &origin, &direction))
        return;
    // Map painting needs no anchor plane: each move is hit-tested on its own, and a miss leaves a
    // gap in the stroke.
    if (settings.tool == BrushToolKind::brush && paintsMap()) {
        SurfacePoint hit;
        if (hitScalp(*strokeScalp, origin, direction, hit)) {
            anchored = true;
            paintAt(host, view, hit, x, y);
        }
        return;
    }
    if (first)
        firstStep(view, origin, direction, x, y);
    else if (anchored)
        laterStep(view, origin, direction, x, y);
}

void BrushTool::firstStep(const ToolView& view, const Vec3f& origin, const Vec3f& direction,
                          float x, float y) {
    if (settings.tool == BrushToolKind::brush) {
        Vec3f picked;
        if (!anchorAt(view, x, y, origin, direction, picked))
            return;
        // Moves the picked point onto the ray, so the dab sits under the cursor at the picked
        // depth. With the origin at 0 and a unit direction (0, 0, 1), a pick at (0.2, 0, 5) gives
        // (0, 0, 5).
        const Vec3f point = origin + direction * dot(picked - origin, direction);
        anchored = true;
        anchorPoint = point;
        anchorDirection = direction;
        lastDab = point;
        dabAt(view, point, Vec3f(), x, y);
        return;
    }
    SurfacePoint hit;
    if (!hitScalp(*strokeScalp, origin, direction, hit))
        return;
    anchored = true;
    anchorPoint = hit.position;
    anchorDirection = direction;
    if (settings.tool == BrushToolKind::place) {
        if (placeGuidesAt(*editedGuides, *strokeScalp, settings, hit, false) != 0)
            changed = true;
        return;
    }
    // Kept untouched during the stroke, because redrawGuide starts again from it at each new path
    // point.
    if (settings.tool == BrushToolKind::draw)
        drawBase = std::make_shared<const GuideHierarchy>(*editedGuides);
    path.assign(1, hit.position);
    if (settings.tool == BrushToolKind::part && invert)
        partsFlowDab(view, hit.position, Vec3f(), x, y);
}

void BrushTool::laterStep(const ToolView& view, const Vec3f& origin, const Vec3f& direction,
                          float x, float y) {
    const BrushToolKind tool = settings.tool;
    if (tool == BrushToolKind::part || tool == BrushToolKind::flow ||
        tool == BrushToolKind::place) {
        SurfacePoint hit;
        if (!hitScalp(*strokeScalp, origin, direction, hit))
            return;
        if (tool == BrushToolKind::place) {
            if (placeGuidesAt(*editedGuides, *strokeScalp, settings, hit, true) != 0)
                changed = true;
            return;
        }
        // Skips points that have barely moved; the negated comparison also rejects a NaN distance.
        if (path.empty() || !(length(hit.position - path.back()) > 1e-4f))
            return;
        path.push_back(hit.position);
        if (tool == BrushToolKind::part && invert)
            partsFlowDab(view, hit.position, Vec3f(), x, y);
        return;
    }
    // Brush and draw moves meet the plane through anchorPoint at right angles to anchorDirection,
    // so they keep working off the surface. With the origin at 0, the anchor at (0, 0, 10), its
    // direction (0, 0, 1) and a ray (0.6, 0, 0.8), d is 0.8 and t is 12.5, which gives (7.5, 0,
    // 10).
    const float d = dot(direction, anchorDirection);
    // A ray almost parallel to the plane would divide by nearly zero and throw the point far away.
    if (std::abs(d) < 1e-6f)
        return;
    const float t = dot(anchorPoint - origin, anchorDirection) / d;
    const Vec3f point = origin + direction * t;
    if (tool == BrushToolKind::draw) {
        if (!path.empty() && length(point - path.back()) > 1e-5f) {
            path.push_back(point);
            redrawGuide();
        }
        return;
    }
    dabAt(view, point, point - lastDab, x, y);
}

void BrushTool::dabAt(const ToolView& view, const Vec3f& centre, const Vec3f& step, float x,
                      float y) {
    // Erasing has its own guide switch, separate from the one for the other modes.
    const bool guidesOn =
        settings.brush.mode == BrushMode::erase ? settings.eraseGuides : settings.targetGuides;
    if (guidesOn) {
        const BrushReachCallback reach = view.brushReach(x, y, std::max(settings.radius, 1.0f));
        BrushParams brush = dabParams();
        if (brush.topologySymmetry)
            brush.worldRadius = worldRadiusAt(view, centre, x, y);
        const BrushWeightCallback weight = dabWeight(view, x, y);
        if (brushGuides(*editedGuides, *strokeScalp, brush, centre, step, weight, reach, &dabCache,
                        static_cast<bool>(reach)) > 0)
            changed = true;
    }
    // Runs even when guides are off, since parts and flow can be brushed alone; lastDab is updated
    // either way, so the next step is measured from this dab.
    partsFlowDab(view, centre, step, x, y);
    lastDab = centre;
}

bool BrushTool::anchorAt(const ToolView& view, float x, float y, const Vec3f& origin,
                         const Vec3f& direction, Vec3f& out) const {
    // A guide point within the brush radius wins over the scalp, which is the fallback when no
    // guide is picked.
    GuidePick pick;
    if (pickGuidePoint(*editedGuides, view, x, y, std::max(settings.radius, 1.0f), origin,
                       direction, visibility.get(), &pick)) {
        out = pick.point;
        return true;
    }
    SurfacePoint hit;
    if (hitScalp(*strokeScalp, origin, direction, hit)) {
        out = hit.position;
        return true;
    }
    return false;
}

// Works on a copy, so pressure and inversion never build up in the settings from dab to dab.
BrushParams BrushTool::dabParams() const {
    BrushParams brush = settings.brush;
    if (sculpting) {
        brush.level = 0;
        brush.group.clear();
    }
    if (settings.pressure)
        brush.strength *= pressure;
    // Inverting depends on the mode: paint flips its target value, cut becomes length, and the
    // rest negate the strength. With pressure applied, a strength of 0.8 at pressure 0.5 turns
    // into -0.4.
    if (invert) {
        if (brush.mode == BrushMode::paint)
            brush.value = step01(brush.value);
        else if (brush.mode == BrushMode::cut)
            brush.mode = BrushMode::length;
        else
            brush.strength = -brush.strength;
    }
    return brush;
}

float BrushTool::worldRadiusAt(const ToolView& view, const Vec3f& point, float x, float y) const {
    const float span = view.worldSpan(point, x, y, std::max(settings.radius, 1.0f));
    // A span of 0 or less gives no usable size, so 1 stands in; otherwise the result is kept above
    // zero.
    return span > 0.0f ? std::max(span, 1e-6f) : 1.0f;
}

BrushWeightCallback BrushTool::dabWeight(const ToolView& view, float x, float y) const {
    return view.brushWeight(x, y, std::max(settings.radius, 1.0f), brushFalloff(settings.brush),
                            visibility);
}

void BrushTool::partsFlowDab(const ToolView& view, const Vec3f& centre, const Vec3f& step, float x,
                             float y) {
    if (!previewParts && !previewFlow)
        return;
    BrushParams brush = dabParams();
    if (brush.topologySymmetry)
        brush.worldRadius = worldRadiusAt(view, centre, x, y);
    // The part tool gets here when inverted, to remove partings. Its strength is set after
    // dabParams, which overrides both the pressure and the negative sign.
    if (settings.tool == BrushToolKind::part) {
        brush.mode = BrushMode::erase;
        brush.strength = 1.0f;
    }
    const BrushWeightCallback weight = dabWeight(view, x, y);
    // partsChanged and flowChanged stay set across moves, while partsFlowTouched is cleared by
    // continueStroke and speaks for the current move.
    if (previewParts && brushParts(*previewParts, *strokeScalp, brush, centre, step, weight) != 0)
        partsChanged = partsFlowTouched = true;
    if (previewFlow && brushFlow(*previewFlow, *strokeScalp, brush, centre, step, weight) != 0)
        flowChanged = partsFlowTouched = true;
}

void BrushTool::publishPreview(StrokeHost& host) {
    if (sculpting)
        publishSculptPreview(host);
    else
        host.setPreviewGuides(editedGuides, shot);
}

// Rebuilds the drawn guide from the whole path on a fresh copy of drawBase; without that reset
// each move would add another guide on top of the last.
void BrushTool::redrawGuide() {
    *editedGuides = *drawBase;
    try {
        drawGuideStroke(*editedGuides, *strokeScalp, settings, path);
        changed = true;
    } catch (const std::invalid_argument&) {
        // No guide until the path is long enough; a release now commits nothing.
        changed = false;
    }
}

} // namespace velloran
