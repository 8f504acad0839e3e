#include "guides/GuideHierarchy.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

namespace {

bool isAxis(int32_t axis) { return axis >= 0 && axis <= 2; }

// The copy takes the source's attributes and its frame direction mirrored.
void copyAcross(HierarchyGuide& copy, const HierarchyGuide& source, int32_t axis) {
    copy.attributes = source.attributes;
    copy.pointAttributes = source.pointAttributes;
    copy.frameUp = source.frameUp;
    (axis == 0 ? copy.frameUp.x : axis == 1 ? copy.frameUp.y : copy.frameUp.z) *= -1.0f;
}

// The group's guides with points on the kept side, and those on the other side; guides on the
// plane are in neither.
void sortBySide(const GuideHierarchy& h, uint32_t groupId, int32_t axis, float offset, int keptSide,
                std::vector<uint64_t>& keep, std::vector<uint64_t>& remove) {
    for (const HierarchyGuide& g : h.guides) {
        if (g.group != groupId || g.points.empty())
            continue;
        const int side = g.planeSide(axis, offset);
        if (side == keptSide)
            keep.push_back(g.id);
        else if (side == -keptSide)
            remove.push_back(g.id);
    }
}

} // namespace

void GuideHierarchy::mirrorTree(uint64_t sourceId, int32_t axis, float offset,
                                const std::unordered_map<uint64_t, std::vector<uint64_t>>& children,
                                std::vector<uint64_t>& created) {
    struct Pending {
        uint64_t source;
        uint64_t newParent; // 0: the copy is a primary
    };
    // Depth first, children in index order: every copy comes before its children's copies.
    std::vector<Pending> pending{{sourceId, 0}};
    while (!pending.empty()) {
        const Pending item = pending.back();
        pending.pop_back();
        const HierarchyGuide* found = guide(item.source);
        if (!found || found->points.size() < 2)
            continue;
        const HierarchyGuide& source = *found; // the caller reserved room for every copy
        const uint64_t id = newGuideId();
        std::vector<Vec3f> points = mirroredPoints(source, axis, offset);
        if (item.newParent == 0)
            appendGuide(source.group, id, std::move(points), source.tube);
        else
            appendChildGuide(source.group, id, item.newParent, std::move(points), &source.tube);
        copyAcross(guides.back(), source, axis);
        created.push_back(id);
        if (source.locked)
            lockGuide(id);
        if (const auto it = children.find(source.id); it != children.end())
            for (auto child = it->second.rbegin(); child != it->second.rend(); ++child)
                pending.push_back({*child, id});
    }
}

std::vector<uint64_t> GuideHierarchy::mirrorAll(int32_t axis, float offset, bool keepPositive) {
    invalidateHash();
    if (!isAxis(axis))
        throw std::invalid_argument("mirrorAll: axis must be 0, 1 or 2");
    const int keptSide = keepPositive ? 1 : -1;
    std::vector<uint32_t> roots;
    for (const GuideGroup& g : groups)
        if (g.parent == 0 && std::find(roots.begin(), roots.end(), g.id) == roots.end())
            roots.push_back(g.id);
    std::vector<uint64_t> created;
    for (const uint32_t root : roots) {
        std::vector<uint64_t> keep, remove;
        sortBySide(*this, root, axis, offset, keptSide, keep, remove);
        removeGuides(remove);
        std::unordered_map<uint64_t, std::vector<uint64_t>> children;
        for (const HierarchyGuide& g : guides)
            if (g.parent != 0)
                children[g.parent].push_back(g.id);
        // Room for a copy of every guide, so sources stay in place while copies are appended.
        guides.reserve(2 * guides.size());
        for (const uint64_t id : keep)
            mirrorTree(id, axis, offset, children, created);
    }
    return created;
}

std::vector<uint64_t> GuideHierarchy::mirrorGroup(uint32_t groupId, int32_t axis, float offset,
                                                  bool keepPositive) {
    invalidateHash();
    const GuideGroup* g = group(groupId);
    if (!g)
        throw std::invalid_argument("mirrorGroup: unknown group");
    if (g->parent != 0)
        throw std::invalid_argument("mirrorGroup: mirror root groups (then regenerate children)");
    if (!isAxis(axis))
        throw std::invalid_argument("mirrorGroup: axis must be 0, 1 or 2");
    std::vector<uint64_t> keep, remove;
    sortBySide(*this, groupId, axis, offset, keepPositive ? 1 : -1, keep, remove);
    removeGuides(remove);
    // Child groups are generated again from the mirrored parents, so only primaries are copied.
    std::vector<uint64_t> created;
    guides.reserve(guides.size() + keep.size()); // sources stay in place
    for (const uint64_t sourceId : keep) {
        const HierarchyGuide* found = guide(sourceId);
        if (!found)
            continue;
        const HierarchyGuide& source = *found;
        const uint64_t id = newGuideId();
        appendGuide(groupId, id, mirroredPoints(source, axis, offset), source.tube);
        copyAcross(guides.back(), source, axis);
        created.push_back(id);
    }
    return created;
}

} // namespace velloran
