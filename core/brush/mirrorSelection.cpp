/*
 * Finds the counterparts of selected guides across a plane by searching for roots near each
 * mirrored root. A group's root index is built when the first selected guide needs it and is
 * reused for the rest of the call. The search widens until the roots tied at the smallest distance
 * are in hand, so hierarchy order decides among them. A guide on or near the plane can turn out to
 * be its own partner.
 */
#include "brush/mirrorSelection.h"

#include "brush/detail/mirrorAcross.h"
#include "guides/GuideHierarchy.h"
#include "mesh/PointIndex.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace velloran {
namespace {

// The guides of one group that have points, in hierarchy order, with an index over their
// roots.
struct GroupRoots {
    // ids[i] belongs to the root that the index reports as i, so ids and root points must be
    // gathered in the same order.
    std::vector<uint64_t> ids;
    PointIndex index;
};

std::unique_ptr<GroupRoots> groupRoots(const GuideHierarchy& guides, uint32_t group) {
    auto roots = std::make_unique<GroupRoots>();
    std::vector<Vec3f> points;
    for (const HierarchyGuide& guide : guides.guides)
        if (guide.group == group && !guide.points.empty()) {
            roots->ids.push_back(guide.id);
            points.push_back(guide.points.front());
        }
    roots->index = PointIndex(points);
    return roots;
}

} // namespace

std::vector<uint64_t> mirrorSelection(const GuideHierarchy& guides,
                                      const std::vector<uint64_t>& selected, int32_t axis,
                                      float centre, float tolerance) {
    std::vector<uint64_t> partners;
    std::map<uint32_t, std::unique_ptr<GroupRoots>> byGroup;
    std::vector<std::size_t> indices;
    std::vector<float> distances;
    for (const uint64_t id : selected) {
        const HierarchyGuide* guide = guides.guide(id);
        if (!guide || guide->points.empty())
            continue;
        // A group seen for the first time gets a null entry here; holding it by reference stores
        // the index built below in the map.
        std::unique_ptr<GroupRoots>& roots = byGroup[guide->group];
        if (!roots)
            roots = groupRoots(guides, guide->group);
        const std::size_t size = roots->ids.size();
        const Vec3f target = detail::mirrorAcross(guide->points.front(), axis, centre);
        // Widen the query while ties at the nearest distance may lie beyond it.
        std::size_t k = std::min<std::size_t>(4, size);
        std::size_t found = 0;
        while (true) {
            indices.resize(k);
            distances.resize(k);
            found = roots->index.nearest(target, k, indices.data(), distances.data());
            // Stops when the index has no more roots, the whole group was asked for, or the last
            // hit lies farther than the first, which means the ties have ended. Four equal
            // distances in a group of 10 widen k from 4 to 10.
            if (found < k || k >= size || distances[k - 1] != distances[0])
                break;
            k = std::min(4 * k, size);
        }
        // The index reports squared distances, so the root is taken before comparing with the
        // tolerance.
        if (found == 0 || std::sqrt(distances[0]) > tolerance)
            continue;
        std::size_t latest = indices[0];
        for (std::size_t i = 1; i < found && distances[i] == distances[0]; ++i)
            latest = std::max(latest, indices[i]);
        const uint64_t partner = roots->ids[latest];
        if (std::find(partners.begin(), partners.end(), partner) == partners.end())
            partners.push_back(partner);
    }
    return partners;
}

} // namespace velloran
