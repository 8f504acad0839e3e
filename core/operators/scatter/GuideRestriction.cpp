/*
 * Decides whether a root position lies near the guides. buildGuideRestriction sorts the guides
 * into plain roots, held in a nearest-point index, and shaped tubes, held as footprints in a grid,
 * and hashes both along the way. insideGuides then asks the index first and the footprints second,
 * and a hit in either keeps the root. The search radius of the grid and the rejection test in
 * insideFootprints use the same factors and have to change together.
 */
#include "operators/scatter/GuideRestriction.h"

#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdividedSurface.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Chained, so the order of the coordinates and of the points counts.
uint64_t combinePoint(uint64_t h, const Vec3f& p) {
    return hashCombine(hashCombine(hashCombine(h, p.x), p.y), p.z);
}

// Lays the guide's tube on the scalp at rootPos, turned toward the normal; a tube without
// width adds nothing.
void addFootprint(GuideFootprints& footprints, const Guide& guide, const Vec3f& rootPos,
                  const Vec3f& normal) {
    // A pure translation: the first point lands on rootPos and the guide keeps its shape.
    const Vec3f shift = rootPos - guide.points.front();
    std::vector<Vec3f> moved(guide.points.size());
    for (std::size_t k = 0; k < moved.size(); ++k)
        moved[k] = guide.points[k] + shift;
    GuideTube tube(moved.data(), moved.size(), guide.frameUp, guide.tube, 1.0f);
    tube.setUp(normal);
    // Returns before the hash is touched, so a dropped tube leaves no trace in it. The negated
    // comparisons also drop NaN sizes, and the radius is a divisor later on.
    if (tube.points.empty() || !(tube.rootRadius > 0.0f) || !(tube.rootHeight > 0.0f))
        return;
    // Continues from the hash of the tubes before it and covers the spec, the moved points, the
    // frame and the normal, which are what the tube was built from.
    uint64_t h = tubeSpecHash(footprints.hash, guide.tube);
    for (const Vec3f& p : moved)
        h = combinePoint(h, p);
    footprints.hash = combinePoint(combinePoint(h, guide.frameUp), normal);
    footprints.tubes.push_back(std::move(tube));
}

// The grid's cells reach every root a tube's footprint and margin can hold.
void finishFootprints(GuideFootprints& footprints) {
    float reach = 0.0f;
    std::vector<Vec3f> centres;
    centres.reserve(footprints.tubes.size());
    const float margin = footprints.tubeMargin + 1.0f;
    for (const GuideTube& tube : footprints.tubes) {
        // A root passes at most 4 sizes along the axis and margin + 1 sizes across it, so this
        // diagonal bounds its distance. With no margin, a radius of 0.5 and a height of 0.2, the
        // reach is sqrt(17) * 0.5 = 2.06. The largest tube sets it for all.
        reach = std::max(reach, std::sqrt(margin * margin + 16.0f) *
                                    std::max(tube.rootRadius, tube.rootHeight));
        // Pushed in the order of tubes, so a grid index is also a tube index.
        centres.push_back(tube.points.front());
    }
    footprints.grid.emplace(centres, reach);
}

// The visitor returns true to go on to the next tube and false to stop at the first one that holds
// q. Needs the grid, which exists because footprints are stored only when they have tubes.
bool insideFootprints(const GuideFootprints& footprints, const Vec3f& q) {
    bool inside = false;
    footprints.grid->forEachNear(q, [&](uint32_t index) {
        const GuideTube& tube = footprints.tubes[index];
        float axial = 0.0f;
        const ProfilePoint local = tube.localCoords(q, &axial);
        // Too far along the tube's axis to belong to its root, however well it fits the outline.
        if (std::fabs(axial) > 4.0f * std::max(tube.rootRadius, tube.rootHeight))
            return true;
        const float aspect = tube.rootHeight / tube.rootRadius;
        inside = tube.insideWeight(aspect, local.x, local.y, footprints.tubeMargin) <=
                 footprints.tubeMargin;
        return !inside;
    });
    return inside;
}

} // namespace

GuideRestriction buildGuideRestriction(const GuideSet& guides, const SubdividedSurface& surface,
                                       const ScalpMesh& scalp, float guideRadius,
                                       float tubeMargin) {
    GuideRestriction restriction;
    restriction.guideRadius = guideRadius;
    GuideFootprints footprints;
    footprints.tubeMargin = std::max(tubeMargin, 0.0f);
    for (const Guide& guide : guides.guides) {
        if (guide.points.empty())
            continue;
        const Vec3f rootPos = surface.positionAt(guide.root, guide.points.front());
        // A guide that takes this branch never becomes a plain root, even when addFootprint drops
        // its tube.
        if (guide.hasTube && guide.tube.varies() && guide.points.size() >= 2) {
            const Vec3f normal =
                scalp.isValidRoot(guide.root) ? scalp.normalAt(guide.root) : Vec3f{};
            addFootprint(footprints, guide, rootPos, normal);
        } else {
            restriction.plainRoots.push_back(rootPos);
        }
    }
    if (!restriction.plainRoots.empty())
        restriction.plainIndex.emplace(restriction.plainRoots);
    // Starts from the count and the radius, so restrictions with the same roots but another radius
    // differ.
    uint64_t h = hashCombine(hashMix(restriction.plainRoots.size()), guideRadius);
    if (!footprints.tubes.empty()) {
        finishFootprints(footprints);
        h = hashCombine(h,
                        hashCombine(hashCombine(footprints.hash, uint64_t{footprints.tubes.size()}),
                                    footprints.tubeMargin));
        // Moved only after its hash and tube count have been read above.
        restriction.footprints = std::move(footprints);
    }
    for (const Vec3f& p : restriction.plainRoots)
        h = combinePoint(h, p);
    restriction.guideHash = h;
    return restriction;
}

bool insideGuides(const GuideRestriction& restriction, const Vec3f& q) {
    if (restriction.plainIndex) {
        float d2 = 0.0f;
        // nearest reports an empty answer as std::size_t(-1). Distances are compared squared, and
        // a root exactly on the radius is kept.
        if (restriction.plainIndex->nearest(q, &d2) != std::size_t(-1) &&
            d2 <= restriction.guideRadius * restriction.guideRadius)
            return true;
    }
    return restriction.footprints && insideFootprints(*restriction.footprints, q);
}

} // namespace velloran
