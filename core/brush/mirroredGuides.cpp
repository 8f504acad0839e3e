/*
 * Extends a list of guide ids with mirror partners, each the guide of the same group whose root
 * lies nearest the mirrored root. Roots are indexed for all groups up front, then each id is
 * followed by its partner unless that is already listed. No distance limit applies.
 */
#include "brush/mirroredGuides.h"

#include "guides/GuideHierarchy.h"
#include "mesh/PointIndex.h"
#include "mesh/Symmetry.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace velloran {

std::vector<uint64_t> mirroredGuides(const GuideHierarchy& guides, const std::vector<uint64_t>& ids,
                                     const Symmetry& symmetry) {
    // This path returns the list as given, including repeats and zeros that the path below drops.
    if (!symmetry.isActive() || ids.empty())
        return ids;
    std::map<uint32_t, std::vector<uint64_t>> groupIds;
    std::map<uint32_t, std::vector<Vec3f>> groupRoots;
    for (const HierarchyGuide& guide : guides.guides) {
        if (guide.points.empty())
            continue;
        // Id and root are added together, so a position found in a group's index also names the
        // id.
        groupIds[guide.group].push_back(guide.id);
        groupRoots[guide.group].push_back(guide.points[0]);
    }
    std::map<uint32_t, PointIndex> roots;
    for (auto& [group, points] : groupRoots)
        roots.emplace(group, PointIndex(points));

    std::vector<uint64_t> out;
    std::unordered_set<uint64_t> seen;
    const auto append = [&](uint64_t id) {
        // The set lets an id through only once, so a guide that is its own partner isn't doubled.
        if (id != 0 && seen.insert(id).second)
            out.push_back(id);
    };
    for (const uint64_t id : ids) {
        append(id);
        const HierarchyGuide* guide = guides.guide(id);
        if (!guide || guide->points.empty())
            continue;
        const auto index = roots.find(guide->group);
        if (index == roots.end())
            continue;
        const std::size_t nearest = index->second.nearest(symmetry.mirrorPoint(guide->points[0]));
        // This value means that nothing was found and must not be used as a position.
        if (nearest != static_cast<std::size_t>(-1))
            append(groupIds[guide->group][nearest]);
    }
    return out;
}

} // namespace velloran
