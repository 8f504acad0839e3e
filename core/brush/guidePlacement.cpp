/*
 * Adds guides to a hierarchy from one scalp point, a row of points or a drawn stroke. Each way
 * ends in the same steps: resolve the group, build the points and the tube, add the guide as a
 * primary or a child, then refresh its tree. With matching on, neighbouring guides lend their
 * shape, tube or attributes. The group is resolved first because matching and the parent search
 * both start from its id.
 */
#include "brush/guidePlacement.h"

#include "brush/BrushToolSettings.h"
#include "brush/keepOffScalp.h"
#include "brush/matchedGuides.h"
#include "guides/GuideHierarchy.h"
#include "guides/builtinTubeShapes.h"
#include "mesh/ScalpMesh.h"
#include "mesh/noDistanceLimit.h"
#include "strands/Polyline.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {
namespace {

// A count of 0 or less becomes 1, which keeps the division in placeGuide valid and gives a guide
// at least two points.
int32_t segmentsOf(const GuidePlacement& placement) { return std::max(placement.segments, 1); }

const std::string& groupName(const GuidePlacement& placement) {
    // Static because a reference is returned; the other branch refers into the placement, which
    // must outlive the result.
    static const std::string primary = "primary";
    return placement.group.empty() ? primary : placement.group;
}

void setAttributes(GuideHierarchy& guides, uint64_t id,
                   const std::map<std::string, float>& attributes) {
    for (const auto& [name, value] : attributes)
        guides.setAttribute(id, name, value);
}

} // namespace

uint32_t placementGroupId(GuideHierarchy& guides, const GuidePlacement& placement) {
    const std::string& name = groupName(placement);
    const uint32_t id = guides.groupId(name);
    return id != 0 ? id : guides.addGroup(name, 0);
}

TubeSpec placementTube(const GuideHierarchy& guides, const GuidePlacement& placement) {
    TubeSpec tube = placement.tube;
    tube.custom = nullptr;
    // Widths are stored relative to the hierarchy's scale: a width of 2 at scale 4 is stored as
    // 0.5.
    for (float& width : tube.width)
        width /= guides.widthScale();
    if (placement.tubeShape.empty())
        return tube;
    uint8_t builtin = 0;
    // A built-in name wins over a library shape of the same name. A name that neither has leaves
    // the placement's own shape number, with no custom shape.
    if (builtinTubeShape(placement.tubeShape, &builtin)) {
        tube.shape = builtin;
        tube.custom = nullptr;
    } else if (auto custom = guides.tubeShape(placement.tubeShape)) {
        tube.custom = std::move(custom);
    }
    return tube;
}

uint64_t nearestParentGuide(const GuideHierarchy& guides, uint32_t group, const Vec3f& point) {
    const GuideGroup* own = guides.group(group);
    const uint32_t parentGroup = own ? own->parent : 0;
    uint64_t best = 0;
    float bestDistance2 = kNoDistanceLimit;
    for (const HierarchyGuide& guide : guides.guides) {
        if (guide.group != parentGroup || guide.points.empty())
            continue;
        const Vec3f d = guide.points[0] - point;
        // The first guide of the parent group is taken whatever its distance; later ones must be
        // strictly nearer. Squared distances order the same way and need no root.
        if (best == 0 || dot(d, d) < bestDistance2) {
            best = guide.id;
            bestDistance2 = dot(d, d);
        }
    }
    if (best == 0)
        throw std::invalid_argument("no parent guides to attach a child to in the parent group");
    return best;
}

uint64_t addPlacedGuide(GuideHierarchy& guides, uint32_t group, std::vector<Vec3f> points,
                        const TubeSpec& tube) {
    if (guides.groupLevel(group) == 0)
        return guides.addGuide(group, std::move(points), tube);
    // A separate statement, so that points[0] is read before the vector is moved away below. With
    // no points, the search starts from the origin.
    const uint64_t parent = nearestParentGuide(guides, group, points.empty() ? Vec3f{} : points[0]);
    return guides.addChildGuide(group, parent, std::move(points), tube);
}

uint64_t placeGuide(GuideHierarchy& guides, const ScalpMesh& scalp, const GuidePlacement& placement,
                    const SurfacePoint& at) {
    // Checked before the group is resolved, so a refused point does not leave a newly made group
    // behind.
    if (at.location.face < 0)
        throw std::invalid_argument("placeGuide: not a point on the scalp");
    const uint32_t group = placementGroupId(guides, placement);
    const int32_t segments = segmentsOf(placement);
    const bool childGroup = guides.groupLevel(group) > 0;
    std::vector<Vec3f> points;
    MatchedShape matched;
    if (placement.matchNeighbors) {
        matched = matchedShape(guides, matchGroups(guides, group), scalp, at);
        // A copy, so that matched.offsets stays empty when the parent group's shape is borrowed
        // below. isMatched is then false, and the tube comes from the placement alone.
        std::vector<Vec3f> offsets = matched.offsets;
        // The first guide of a child group follows the shapes of its parent group.
        if (offsets.empty() && childGroup)
            offsets = blendedShape(guides, {guides.group(group)->parent}, scalp, at, segments);
        if (!offsets.empty()) {
            for (const Vec3f& offset : offsets)
                points.push_back(at.position + offset);
            points = keepOffScalp(points, scalp, 0.0f);
        }
    }
    if (points.empty()) {
        // Segments + 1 points, root included: length 3 with 2 segments gives heights 0, 1.5 and 3.
        for (int32_t i = 0; i <= segments; ++i)
            points.push_back(at.position + at.normal * (static_cast<float>(i) * placement.length /
                                                        static_cast<float>(segments)));
    }
    const bool isMatched = !matched.offsets.empty();
    TubeSpec tube = placementTube(guides, placement);
    // Blended before the guide is added, so the new guide cannot be its own neighbour, and while
    // points still has its size.
    if (isMatched)
        tube = blendedTube(guides, matchGroups(guides, group), at, points.size(), tube);
    const uint64_t id = addPlacedGuide(guides, group, std::move(points), tube);
    if (isMatched && !childGroup)
        setAttributes(guides, id, matched.attributes);
    guides.refreshGuideTrees(&scalp, {id});
    return id;
}

std::vector<uint64_t> placeGuidesSpaced(GuideHierarchy& guides, const ScalpMesh& scalp,
                                        const GuidePlacement& placement,
                                        const std::vector<Vec3f>& points) {
    // Only looked up here: placeGuide makes a missing group at the first placement, so a stroke
    // that misses the scalp adds none.
    const uint32_t group = guides.groupId(groupName(placement));
    std::vector<Vec3f> roots;
    if (group != 0)
        for (const HierarchyGuide& guide : guides.guides)
            if (guide.group == group && !guide.points.empty())
                roots.push_back(guide.points[0]);
    const float spacing2 = placement.spacing * placement.spacing;
    std::vector<uint64_t> ids;
    for (const Vec3f& p : points) {
        const SurfacePoint at = scalp.closestPoint(p, kNoDistanceLimit);
        if (at.location.face < 0)
            continue;
        // The distance is measured in a straight line from the projected position, not from the
        // stroke point. A root exactly at the spacing does not block, and a spacing of 0 blocks
        // nothing.
        const bool blocked = std::any_of(roots.begin(), roots.end(), [&](const Vec3f& root) {
            const Vec3f d = root - at.position;
            return dot(d, d) < spacing2;
        });
        if (blocked)
            continue;
        ids.push_back(placeGuide(guides, scalp, placement, at));
        // Makes later points respect this root: with spacing 1 and points at 0, 0.4 and 1.1 on a
        // line, the second is dropped and the third placed.
        roots.push_back(at.position);
    }
    return ids;
}

uint64_t drawGuide(GuideHierarchy& guides, const ScalpMesh& scalp, const GuidePlacement& placement,
                   const std::vector<Vec3f>& stroke) {
    // The negated comparison also refuses a length that is NaN.
    if (stroke.size() < 2 || !(polylineLength(stroke.data(), stroke.size()) >= 1e-4f))
        throw std::invalid_argument("drawGuide: draw a longer stroke");
    const SurfacePoint at = scalp.closestPoint(stroke[0], kNoDistanceLimit);
    if (at.location.face < 0)
        throw std::invalid_argument("drawGuide: the stroke does not start on the scalp");
    std::vector<Vec3f> snapped = stroke;
    // Only the root moves; resampling then spreads the points along the stroke with its changed
    // first segment.
    snapped[0] = at.position;
    const auto count = static_cast<std::size_t>(segmentsOf(placement)) + 1;
    std::vector<Vec3f> points =
        keepOffScalp(resamplePolyline(snapped.data(), snapped.size(), count, 1.0f), scalp, 0.0f);
    const uint32_t group = placementGroupId(guides, placement);
    std::map<std::string, float> attributes;
    TubeSpec tube = placementTube(guides, placement);
    if (placement.matchNeighbors) {
        const std::vector<uint32_t> groups = matchGroups(guides, group);
        // Attributes are gathered for a root group only; for a child group the map stays empty and
        // setAttributes below does nothing.
        if (guides.groupLevel(group) == 0)
            attributes = blendedAttributes(guides, groups, at);
        tube = blendedTube(guides, groups, at, points.size(), tube);
    }
    const uint64_t id = addPlacedGuide(guides, group, std::move(points), tube);
    setAttributes(guides, id, attributes);
    guides.refreshGuideTrees(&scalp, {id});
    return id;
}

} // namespace velloran
