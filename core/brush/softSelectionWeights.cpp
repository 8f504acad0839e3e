/*
 * Builds a weight per guide id in two passes: the selected guides first, collecting their groups
 * and roots, then the unselected guides of those groups by distance to the nearest collected root.
 */
#include "brush/softSelectionWeights.h"

#include "guides/GuideHierarchy.h"
#include "images/BrushFalloff.h"
#include "mesh/PointIndex.h"

#include <cmath>
#include <set>

namespace velloran {
namespace {

Vec3f rootOf(const HierarchyGuide& guide) {
    return guide.points.empty() ? Vec3f{} : guide.points.front();
}

} // namespace

std::map<uint64_t, float> softSelectionWeights(const GuideHierarchy& guides,
                                               const std::vector<uint64_t>& selected,
                                               float radius) {
    std::map<uint64_t, float> weights;
    std::set<uint32_t> groups;
    std::vector<Vec3f> roots;
    for (const uint64_t id : selected)
        if (const HierarchyGuide* guide = guides.guide(id)) {
            // A repeated id rewrites the same entry and only adds a duplicate root, which leaves
            // nearest distances unchanged.
            weights[id] = 1.0f;
            groups.insert(guide->group);
            roots.push_back(rootOf(*guide));
        }
    // Written as a negation so that a NaN radius also returns the selection alone.
    if (!(radius > 0.0f) || roots.empty())
        return weights;
    const PointIndex index(std::move(roots));
    const BrushFalloff falloff;
    for (const HierarchyGuide& guide : guides.guides) {
        // Skipping ids already weighted keeps selected guides at exactly 1.
        if (guide.points.empty() || !groups.count(guide.group) || weights.count(guide.id))
            continue;
        float distanceSquared = 0.0f;
        index.nearest(guide.points.front(), &distanceSquared);
        // The index reports squared distance, hence the root. At distance 1 and radius 2 the
        // weight is (1 - 0.25)^2 = 0.5625.
        const float w = falloff.weight(std::sqrt(distanceSquared), radius);
        if (w > 0.0f)
            weights[guide.id] = w;
    }
    return weights;
}

} // namespace velloran
