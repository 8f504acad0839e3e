/*
 * Computes group membership from signed distances and from nearby hierarchy guides. The distance
 * functions feed groupSoftEdge, which turns them into a value from 0 to 1. guideGroupMembership
 * marks each guide as in or out of the named groups, indexes the guide roots, then blends the
 * marks of the nearest ones for each strand and passes the blend through the threshold.
 */
#include "operators/group/groupMembership.h"

#include "graph/GraphError.h"
#include "guides/GuideHierarchy.h"
#include "mesh/PointIndex.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"
#include "strands/smoothstep.h"

#include <algorithm>
#include <set>

namespace velloran {

namespace {

constexpr std::size_t blendedGuides = 4;
// Bounds the walk up the parent links, so that groups whose parents form a loop still end it.
constexpr int mostAncestors = 1000;
// Compared with squared distances, so it stands for a distance of 1e-6.
constexpr float onGuide = 1e-12f;

std::vector<std::string> groupNames(const std::string& text) {
    std::vector<std::string> names;
    std::string name;
    // The added space ends the last name, which would otherwise never be pushed.
    for (const char c : text + ' ') {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!name.empty())
                names.push_back(std::move(name));
            // A moved-from string has unspecified content, so it is cleared before the next name.
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

// Tests the group itself first, then its parents; a group of 0 ends the walk.
bool inSelectedGroup(const GuideHierarchy& hierarchy, uint32_t group,
                     const std::set<uint32_t>& selected) {
    for (int step = 0; step < mostAncestors && group != 0; ++step) {
        if (selected.count(group))
            return true;
        const GuideGroup* record = hierarchy.group(group);
        if (!record)
            return false;
        group = record->parent;
    }
    return false;
}

float blendedMembership(const PointIndex& roots, const std::vector<float>& members,
                        const Vec3f& p) {
    std::size_t found[blendedGuides];
    float distances[blendedGuides];
    const std::size_t count = roots.nearest(p, blendedGuides, found, distances);
    // A strand rooted on a guide takes that guide's mark, which also keeps zero distances out of
    // the divisions below.
    for (std::size_t k = 0; k < count; ++k)
        if (distances[k] <= onGuide)
            return members[found[k]];
    double weighted = 0.0;
    double weights = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        // Squared distances of 1 and 4 with marks 1 and 0 give 1 / (1 + 0.25) = 0.8.
        weighted += members[found[k]] / static_cast<double>(distances[k]);
        weights += 1.0 / static_cast<double>(distances[k]);
    }
    return count == 0 ? 0.0f : static_cast<float>(weighted / weights);
}

} // namespace

float SmoothThreshold::operator()(float value) const {
    if (!(softness > 0.0f))
        return value >= threshold ? 1.0f : 0.0f;
    // A threshold of 0.5 with softness 0.2 rises from 0.4 to 0.6.
    return smoothstep(threshold - softness / 2.0f, threshold + softness / 2.0f, value);
}

float groupSoftEdge(float d, float falloff) {
    if (d <= 0.0f)
        return 1.0f;
    if (!(falloff > 0.0f))
        return 0.0f;
    return 1.0f - smoothstep(0.0f, falloff, d);
}

float sphereDistance(const Vec3f& p, const Vec3f& center, float radius) {
    return length(p - center) - radius;
}

float boxDistance(const Vec3f& p, const Vec3f& center, const Vec3f& halfSize) {
    const Vec3f d = p - center;
    // Negative per axis while p is within the box's extent there; fabs makes a negative size act
    // like a positive one.
    const Vec3f q{std::fabs(d.x) - std::fabs(halfSize.x), std::fabs(d.y) - std::fabs(halfSize.y),
                  std::fabs(d.z) - std::fabs(halfSize.z)};
    const Vec3f outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)};
    // For half sizes of 1, the point (3, 0, 0) off the center gives 2 from the first term, and the
    // center itself gives -1 from the second.
    return length(outside) + std::min(std::max({q.x, q.y, q.z}), 0.0f);
}

std::vector<float> guideGroupMembership(const StrandSet& strands, const GuideHierarchy* hierarchy,
                                        const std::string& names,
                                        const SmoothThreshold& threshold) {
    const std::vector<std::string> wanted = groupNames(names);
    if (wanted.empty())
        throw GraphError("Group: name the hierarchy groups (guideGroup)");
    if (!hierarchy || hierarchy->guides.empty())
        throw GraphError("Group: the groom has no guide hierarchy");
    std::set<uint32_t> selected;
    for (const std::string& name : wanted) {
        const uint32_t id = hierarchy->groupId(name);
        if (id == 0)
            throw GraphError("Group: no guide group named '" + name + "'");
        selected.insert(id);
    }
    std::vector<Vec3f> roots;
    std::vector<float> members;
    for (const HierarchyGuide& guide : hierarchy->guides) {
        // Skipped for both arrays, since members is looked up by a root's index.
        if (guide.points.empty())
            continue;
        roots.push_back(guide.points.front());
        members.push_back(inSelectedGroup(*hierarchy, guide.group, selected) ? 1.0f : 0.0f);
    }
    if (roots.empty())
        throw GraphError("Group: the guide hierarchy has no guides with points");
    const PointIndex index(std::move(roots));
    std::vector<float> membership(strands.strandCount());
    parallelFor(
        0, membership.size(),
        [&](std::size_t i) {
            const Vec3f p = strands.strandPointCount(i) ? strands.strandPoints(i)[0] : Vec3f{};
            membership[i] = threshold(blendedMembership(index, members, p));
        },
        256);
    return membership;
}

} // namespace velloran
