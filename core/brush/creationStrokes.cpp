/*
 * Turns finished strokes and clicks into new guides, parts, flow pins and flow sinks, each
 * repeated across the mirror plane when the brush's symmetry is active. Guides first have their
 * group settled, which may add a group to the hierarchy, and are then placed or drawn with that
 * template. A flow stroke first combs or erases the existing pins, then lays a new line of pins,
 * one side after the other on the same set. Mirrored copies that would fall on the original are
 * left out by a distance test that differs per tool.
 */
#include "brush/creationStrokes.h"

#include "brush/brushSymmetry.h"
#include "brush/guidePlacement.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartSet.h"
#include "guides/partFromStroke.h"
#include "mesh/ScalpMesh.h"
#include "mesh/noDistanceLimit.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {
namespace {

// The pointer refers into guides.groups, so it must not be used after a group has been added.
const GuideGroup* firstGroupAtLevel(const GuideHierarchy& guides, int level) {
    for (const GuideGroup& group : guides.groups)
        if (guides.groupLevel(group.id) == level)
            return &group;
    return nullptr;
}

// Pins and sinks store a face index, which is checked here against this mesh before positionAt is
// asked for it.
bool onScalp(const ScalpMesh& scalp, const StrandRoot& location) {
    return location.face >= 0 && static_cast<std::size_t>(location.face) < scalp.triangles().size();
}

// Each tangent spans the two neighbours, and an end point uses itself in place of the missing one.
// Points at 0, 1 and 3 give 1, 3 and 2. The results are not unit length, and a single-point stroke
// gives a zero tangent, which the callers test for.
std::vector<Vec3f> centralTangents(const std::vector<Vec3f>& stroke) {
    const std::size_t n = stroke.size();
    std::vector<Vec3f> tangents(n);
    for (std::size_t i = 0; i < n; ++i)
        tangents[i] = stroke[std::min(i + 1, n - 1)] - stroke[i == 0 ? 0 : i - 1];
    return tangents;
}

// One side of a flow stroke: the stroke as it is, or seen through the mirror.
struct FlowSide {
    // Borrowed from applyFlowStroke, whose local Symmetry outlives the sides.
    const Symmetry* mirror = nullptr; // null for the unmirrored side
    int32_t line = 0;

    Vec3f point(const Vec3f& p) const { return mirror ? mirror->mirrorPoint(p) : p; }
    Vec3f direction(const Vec3f& at, const Vec3f& d) const {
        return mirror ? mirror->mirrorDirection(at, d) : d;
    }
};

// Returns a rebuilt list in the old order, with each pin kept, turned or dropped. Pins that are
// not on this scalp are kept as they are, even when erasing.
std::vector<FlowPin> combedPins(const FlowSet& flow, const ScalpMesh& scalp,
                                const std::vector<Vec3f>& stroke,
                                const std::vector<Vec3f>& tangents, const FlowStrokeWeight& weight,
                                float strength, bool erase, const FlowSide& side) {
    std::vector<FlowPin> pins;
    pins.reserve(flow.pins.size());
    for (const FlowPin& pin : flow.pins) {
        if (!onScalp(scalp, pin.location)) {
            pins.push_back(pin);
            continue;
        }
        // The pin is mirrored to the stroke's side, not the stroke to the pin's, because the
        // weight callback knows only the original stroke points by index. The tangent is mirrored
        // the other way below.
        const Vec3f position = side.point(scalp.positionAt(pin.location));
        float w = 0.0f;
        std::size_t strongest = 0;
        for (std::size_t i = 0; i < stroke.size(); ++i) {
            const float wi = weight(position, i);
            // The strict comparison keeps the earliest of equally strong points, whose tangent
            // then sets the direction.
            if (wi > w) {
                w = wi;
                strongest = i;
            }
        }
        if (w <= 0.0f) {
            pins.push_back(pin);
            continue;
        }
        // Any positive weight drops the pin; strength plays no part in erasing.
        if (erase)
            continue;
        const Vec3f tangent = side.direction(stroke[strongest], tangents[strongest]);
        if (length(tangent) < 1e-9f) {
            pins.push_back(pin);
            continue;
        }
        // The share of the stroke's direction in the blend: weight 0.5 at strength 0.5 gives 0.25,
        // so three quarters of the pin's current direction remain.
        const float d = w * strength;
        const Vec3f current = flowSurfaceFrame(scalp, pin.location).toWorld(pin.dir);
        try {
            FlowPin combed =
                makeFlowPin(scalp, pin.location, normalized(tangent) * d + current * (1.0f - d));
            // The new pin takes over the old line and sequence numbers, so combing does not move
            // it out of its line.
            combed.line = pin.line;
            combed.seq = pin.seq;
            pins.push_back(combed);
        } catch (const std::invalid_argument&) {
            // A blend that makeFlowPin rejects leaves the pin unchanged instead of ending the
            // stroke.
            pins.push_back(pin);
        }
    }
    return pins;
}

// Pins are laid only at stroke points, so the gap is the first point at or past the spacing: with
// spacing 1 and points 0.4 apart on a flat scalp, they land at 0, 1.2 and 2.4.
void layFlowLine(FlowSet& flow, const ScalpMesh& scalp, const std::vector<Vec3f>& stroke,
                 const std::vector<Vec3f>& tangents, float spacing, const FlowSide& side) {
    std::vector<Vec3f> laid;
    // Seeded with the pins of all lines, so a new line also keeps its distance from older ones.
    for (const FlowPin& pin : flow.pins)
        if (onScalp(scalp, pin.location))
            laid.push_back(scalp.positionAt(pin.location));
    const float minDistance = 0.75f * spacing;
    // Starting at the spacing lets the first usable point lay a pin.
    float walked = spacing;
    int32_t seq = 0;
    for (std::size_t i = 0; i < stroke.size(); ++i) {
        if (i > 0)
            walked += length(stroke[i] - stroke[i - 1]);
        // A point skipped here or further down does not reset the distance walked, so the next
        // point is tried at once.
        if (walked < spacing || length(tangents[i]) < 1e-9f)
            continue;
        const SurfacePoint at = scalp.closestPoint(side.point(stroke[i]), kNoDistanceLimit);
        if (at.location.face < 0)
            continue;
        const bool crowded = std::any_of(laid.begin(), laid.end(), [&](const Vec3f& p) {
            return length(p - at.position) < minDistance;
        });
        if (crowded)
            continue;
        FlowPin pin;
        try {
            pin = makeFlowPin(scalp, at.location, side.direction(stroke[i], tangents[i]));
        } catch (const std::invalid_argument&) {
            continue;
        }
        pin.line = side.line;
        // Advances only when a pin is really laid, which keeps the numbers in a line consecutive
        // from 0.
        pin.seq = seq++;
        flow.pins.push_back(pin);
        laid.push_back(at.position);
        walked = 0.0f;
    }
}

} // namespace

std::string placementGroup(GuideHierarchy& guides, const BrushParams& brush) {
    if (!brush.group.empty())
        return brush.group;
    const int level = std::max(brush.level, 0);
    if (const GuideGroup* group = firstGroupAtLevel(guides, level))
        return group->name;
    // Only the name is returned here; no group is added to the hierarchy.
    if (level == 0)
        return "primary";
    const GuideGroup* parent = firstGroupAtLevel(guides, level - 1);
    if (!parent)
        throw std::invalid_argument("no guides at level " + std::to_string(level - 1) +
                                    " to be the parents");
    // The id and name are copied out first, because addGroup can grow the list that parent points
    // into.
    const uint32_t parentId = parent->id;
    std::string name = parent->name + "_children";
    // Id 0 stands for no such group. With only "primary" at level 0, a level 1 brush gets
    // "primary_children", while a level 2 brush throws above.
    if (guides.groupId(name) == 0)
        guides.addGroup(name, parentId);
    return name;
}

GuidePlacement guidePlacement(GuideHierarchy& guides, const BrushToolSettings& settings) {
    GuidePlacement placement = settings.newGuides;
    placement.group = placementGroup(guides, settings.brush);
    return placement;
}

int64_t placeGuidesAt(GuideHierarchy& guides, const ScalpMesh& scalp,
                      const BrushToolSettings& settings, const SurfacePoint& hit, bool spaced) {
    const GuidePlacement placement = guidePlacement(guides, settings);
    std::vector<Vec3f> points{hit.position};
    const Symmetry symmetry = brushSymmetry(settings.brush, &scalp);
    if (symmetry.isActive()) {
        const Vec3f mirrored = symmetry.mirrorPoint(hit.position);
        // A hit on the mirror plane is its own mirror and would otherwise get two guides on one
        // spot.
        if (length(mirrored - hit.position) > 1e-4f)
            points.push_back(mirrored);
    }
    // Both points go in one call, and the count may be lower than the number of points, even 0.
    if (spaced)
        return static_cast<int64_t>(placeGuidesSpaced(guides, scalp, placement, points).size());
    // The mirrored point need not lie on the surface, so each point is brought to the closest
    // place on the scalp.
    for (const Vec3f& p : points)
        placeGuide(guides, scalp, placement, scalp.closestPoint(p, kNoDistanceLimit));
    return static_cast<int64_t>(points.size());
}

void drawGuideStroke(GuideHierarchy& guides, const ScalpMesh& scalp,
                     const BrushToolSettings& settings, const std::vector<Vec3f>& stroke) {
    const GuidePlacement placement = guidePlacement(guides, settings);
    drawGuide(guides, scalp, placement, stroke);
    const Symmetry symmetry = brushSymmetry(settings.brush, &scalp);
    if (!symmetry.isActive() || stroke.empty())
        return;
    std::vector<Vec3f> mirrored;
    mirrored.reserve(stroke.size());
    for (const Vec3f& p : stroke)
        mirrored.push_back(symmetry.mirrorPoint(p));
    // Only the starts are compared, so a stroke that begins on the plane gets no mirrored guide
    // even if it then leaves it.
    if (length(mirrored[0] - stroke[0]) > 1e-4f)
        drawGuide(guides, scalp, placement, mirrored);
}

void addPartStroke(PartSet& parts, const ScalpMesh& scalp, const BrushToolSettings& settings,
                   const std::vector<Vec3f>& stroke) {
    partFromStroke(parts, settings.partName, stroke, scalp, 64);
    const Symmetry symmetry = brushSymmetry(settings.brush, &scalp);
    if (!symmetry.isActive())
        return;
    std::vector<Vec3f> mirrored;
    // Unlike a guide, a part is judged by its farthest point, so one that starts on the plane and
    // leaves it is still mirrored.
    float farthest = 0.0f;
    for (const Vec3f& p : stroke) {
        mirrored.push_back(symmetry.mirrorPoint(p));
        farthest = std::max(farthest, length(mirrored.back() - p));
    }
    // A stroke on the mirror plane is its own mirror.
    if (farthest > 0.001f)
        partFromStroke(parts, settings.partName, mirrored, scalp, 64);
}

void applyFlowStroke(FlowSet& flow, const ScalpMesh& scalp, const BrushToolSettings& settings,
                     const std::vector<Vec3f>& stroke, const FlowStrokeWeight& weight,
                     float spacing, bool erase) {
    if (stroke.empty())
        return;
    const float strength = std::clamp(settings.brush.strength, 0.0f, 1.0f);
    const std::vector<Vec3f> tangents = centralTangents(stroke);
    int32_t line = 0;
    for (const FlowPin& pin : flow.pins)
        line = std::max(line, pin.line + 1);
    const Symmetry symmetry = brushSymmetry(settings.brush, &scalp);
    std::vector<FlowSide> sides{{nullptr, line}};
    if (symmetry.isActive())
        sides.push_back({&symmetry, line + 1});
    // The second side works on the result of the first, so pins just laid can be combed by the
    // mirrored stroke and also count when it checks for crowding.
    for (const FlowSide& side : sides) {
        // Combing comes before laying so that a side does not comb its own new pins.
        flow.pins = combedPins(flow, scalp, stroke, tangents, weight, strength, erase, side);
        if (!erase && spacing > 0.0f)
            layFlowLine(flow, scalp, stroke, tangents, spacing, side);
    }
}

void addFlowSinks(FlowSet& flow, const ScalpMesh& scalp, const BrushToolSettings& settings,
                  const std::vector<Vec3f>& points, float radius, bool erase) {
    // Erasing does not look up the kind, so the setting has no effect on it.
    const float angle = erase ? 0.0f : flowSinkKind(settings.flowSink);
    const Symmetry symmetry = brushSymmetry(settings.brush, &scalp);
    const auto sinkAt = [&](const Vec3f& p, float sinkAngle) {
        if (erase) {
            std::erase_if(flow.sinks, [&](const FlowSink& sink) {
                return onScalp(scalp, sink.location) &&
                       length(scalp.positionAt(sink.location) - p) <= radius;
            });
            return;
        }
        const SurfacePoint at = scalp.closestPoint(p, kNoDistanceLimit);
        if (at.location.face >= 0)
            flow.sinks.push_back({at.location, sinkAngle, radius});
    };
    for (const Vec3f& p : points) {
        sinkAt(p, angle);
        if (!symmetry.isActive())
            continue;
        const Vec3f mirrored = symmetry.mirrorPoint(p);
        // Mirroring reverses the sense of turning, hence the negated angle. With radius 2 the
        // mirror is used from 0.5 away.
        if (!(length(mirrored - p) < radius * 0.25f))
            sinkAt(mirrored, -angle);
    }
}

} // namespace velloran
