/*
 * Grows and rearranges a forest of guides: groups and guides are appended, and a whole group can
 * move one level up or down. Groups link to a parent group and guides to a parent guide, with 0
 * meaning root in both cases, so moving a group also relinks its guides. Guides sit in one vector
 * and guideIndex_ maps an id to its position there, so an append has to update both. Arguments are
 * checked before groups or guides are edited, and a failed check throws std::invalid_argument.
 */
#include "guides/GuideHierarchy.h"

#include "guides/orientFrameUp.h"

#include <limits>
#include <stdexcept>

namespace velloran {

namespace {

// The result points into h.groups, so it holds until that vector grows or shrinks.
const GuideGroup* groupNamed(const GuideHierarchy& h, const std::string& name) {
    for (const GuideGroup& g : h.groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

// The guide of the group whose first point lies nearest to the first point; the group's first
// guide when no distance can be measured. Earlier guides win ties.
uint64_t nearestByFirstPoint(const GuideHierarchy& h, const std::vector<uint64_t>& candidates,
                             const HierarchyGuide& g) {
    // The list must not be empty; demoteGroup checks this before it calls. This entry also stands
    // when a distance is NaN, because the comparison below is then false.
    uint64_t best = candidates.front();
    if (g.points.empty())
        return best;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const uint64_t id : candidates) {
        const HierarchyGuide* c = h.guide(id);
        if (!c || c->points.empty())
            continue;
        const float d = lengthSquared(c->points.front() - g.points.front());
        if (d < bestDistance) {
            bestDistance = d;
            best = id;
        }
    }
    return best;
}

} // namespace

// Scans from the front, so the first group with this id is returned, or null. The pointer is valid
// until groups is resized.
GuideGroup* GuideHierarchy::editGroup(uint32_t id) {
    for (GuideGroup& g : groups)
        if (g.id == id)
            return &g;
    return nullptr;
}

// Scans from the back. While ids are distinct, as addGroup's counter hands them out, this finds
// the same group as editGroup.
GuideGroup* GuideHierarchy::lastGroup(uint32_t id) {
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

uint32_t GuideHierarchy::addGroup(const std::string& name, uint32_t parentGroupId) {
    // Runs ahead of the checks, so a call that throws has dropped the hash as well.
    invalidateHash();
    // Parent 0 makes a root group and needs no lookup.
    if (parentGroupId != 0 && !group(parentGroupId))
        throw std::invalid_argument("addGroup: unknown parent group");
    if (groupNamed(*this, name))
        throw std::invalid_argument("addGroup: group '" + name + "' exists");
    // Growing groups may move its elements, so GuideGroup pointers taken before this line must not
    // be used after it.
    GuideGroup& g = groups.emplace_back();
    g.id = nextGroupId++;
    g.name = name;
    g.parent = parentGroupId;
    return g.id;
}

// Does no checking: the caller must pass a known group and an unused id, since an id already in
// guideIndex_ would have its entry overwritten.
void GuideHierarchy::appendGuide(uint32_t groupId, uint64_t id, std::vector<Vec3f> points,
                                 TubeSpec tube) {
    HierarchyGuide g;
    g.id = id;
    g.group = groupId;
    g.tube = std::move(tube);
    adoptTubeShape(g.tube);
    // Must come before points is moved from on the next line, as the direction is read from it.
    g.frameUp = anyPerpendicular(rootDirection(points));
    g.points = std::move(points);
    // The size before the push is the position the new guide will get: with 5 guides stored, the
    // new one is at 5.
    guideIndex_[id] = guides.size();
    guides.push_back(std::move(g));
}

uint64_t GuideHierarchy::addGuide(uint32_t groupId, std::vector<Vec3f> points, TubeSpec tube,
                                  uint64_t id) {
    invalidateHash();
    const GuideGroup* g = group(groupId);
    if (!g)
        throw std::invalid_argument("addGuide: unknown group");
    // A guide made here has no parent guide, which fits only a group without a parent group.
    // Guides of child groups go through addChildGuide.
    if (g->parent != 0)
        throw std::invalid_argument("addGuide: primary guides belong in root groups");
    if (id != 0 && guide(id))
        throw std::invalid_argument("addGuide: duplicate guide id");
    // Id 0 asks for a fresh id; a nonzero id was just checked to be free.
    if (id == 0)
        id = newGuideId();
    appendGuide(groupId, id, std::move(points), std::move(tube));
    return id;
}

void GuideHierarchy::appendChildGuide(uint32_t groupId, uint64_t id, uint64_t parentId,
                                      std::vector<Vec3f> points, const TubeSpec* tube) {
    // This reference points into guides and parentId must exist. Everything taken from the parent
    // is read before the push_back at the end, which may move the vector's storage.
    const HierarchyGuide& parent = *guide(parentId);
    HierarchyGuide g;
    g.id = id;
    g.group = groupId;
    g.parent = parentId;
    // A tube without widths counts as no tube, so the child then takes the parent's.
    if (tube && !tube->width.empty()) {
        g.tube = *tube;
        adoptTubeShape(g.tube);
    } else {
        // A child starts thinner than its parent.
        g.tube = parent.tube;
        g.tube.scaleWidth(0.35f);
    }
    // Frames are computed just for a shaped parent tube, where the child takes its up vector from
    // the parent's first frame. Otherwise, or if there are no frames, a perpendicular to the
    // child's own root direction is used.
    const std::vector<StrandFrame> parentFrames =
        parent.tube.isShaped() ? parent.frames() : std::vector<StrandFrame>{};
    g.frameUp = parentFrames.empty() ? anyPerpendicular(rootDirection(points))
                                     : parentFrames.front().normal;
    g.points = std::move(points);
    // Needs the child's points in place, so it follows the move above.
    g.offsets = computeOffsets(g, parent);
    guideIndex_[id] = guides.size();
    guides.push_back(std::move(g));
}

uint64_t GuideHierarchy::addChildGuide(uint32_t groupId, uint64_t parentGuideId,
                                       std::vector<Vec3f> points, std::optional<TubeSpec> tube) {
    invalidateHash();
    const GuideGroup* g = group(groupId);
    if (!g || g->parent == 0)
        throw std::invalid_argument("addChildGuide: not a child group");
    // The parent guide must be in the group directly above, not merely somewhere higher up, so
    // that guide links and group links cover the same step.
    const HierarchyGuide* parent = guide(parentGuideId);
    if (!parent || parent->group != g->parent)
        throw std::invalid_argument(
            "addChildGuide: the parent must be in the group's parent group");
    if (points.size() < 2)
        throw std::invalid_argument("addChildGuide: a guide needs at least 2 points");
    const uint64_t id = newGuideId();
    appendChildGuide(groupId, id, parentGuideId, std::move(points), tube ? &*tube : nullptr);
    return id;
}

std::vector<uint64_t> GuideHierarchy::addGuidesFromSet(uint32_t groupId, const GuideSet& set,
                                                       const TubeSpec& defaultTube) {
    invalidateHash();
    std::vector<uint64_t> added;
    for (const Guide& record : set.guides) {
        if (record.points.size() < 2)
            continue;
        // Keeps the record's id if it is free. Because earlier records are already added, a second
        // record with the same id gets a fresh one: ids 7, 7 become 7 and a new id.
        const uint64_t id = record.id != 0 && !guide(record.id) ? record.id : 0;
        TubeSpec tube = defaultTube;
        if (record.hasTube) {
            // Undoes the groom scale the set's widths were given.
            tube = record.tube;
            // With widthScale_ 2, a recorded width of 0.6 is stored as 0.3. defaultTube is not
            // divided.
            for (float& w : tube.width)
                w /= widthScale_;
        }
        const uint64_t newId = addGuide(groupId, record.points, std::move(tube), id);
        // Looked up anew for each record, since addGuide may have moved the vector's storage.
        HierarchyGuide& g = guides[guideIndex_.at(newId)];
        g.attributes = record.attributes;
        g.pointAttributes = record.pointAttributes;
        // Runs after the points and pointAttributes are both set.
        g.fitPointAttributes();
        g.root = record.root;
        added.push_back(newId);
    }
    return added;
}

void GuideHierarchy::promoteGroup(uint32_t groupId) {
    invalidateHash();
    GuideGroup* promoted = lastGroup(groupId);
    if (!promoted)
        throw std::invalid_argument("promoteGroup: unknown group");
    if (promoted->parent == 0)
        throw std::invalid_argument("promoteGroup: '" + promoted->name +
                                    "' is already a root group");
    const GuideGroup* parentGroup = group(promoted->parent);
    // The group's grandparent, or 0 if its parent is a root group. With C under B under A,
    // promoting C puts it under A; promoting B makes it a root group.
    const uint32_t newParent = parentGroup ? parentGroup->parent : 0;
    for (HierarchyGuide& g : guides) {
        if (g.group != groupId)
            continue;
        const HierarchyGuide* p = g.parent == 0 ? nullptr : guide(g.parent);
        // With no grandparent guide to follow, the guide becomes a root: its points stay, and the
        // data that tied it to a parent is cleared.
        if (!p || p->parent == 0) {
            g.parent = 0;
            g.locked = false;
            g.offsets.clear();
            g.rootLocal.clear();
            continue;
        }
        const uint64_t grandparent = p->parent;
        g.setParent(grandparent);
        // Offsets are measured anew from the unchanged points, so the guide keeps its shape under
        // the new parent. A locked guide is left out.
        if (const HierarchyGuide* gp = guide(grandparent); gp && !g.locked)
            g.offsets = computeOffsets(g, *gp);
    }
    promoted->parent = newParent;
}

void GuideHierarchy::demoteGroup(uint32_t groupId, uint32_t newParentGroupId) {
    invalidateHash();
    GuideGroup* demoted = editGroup(groupId);
    const GuideGroup* sibling = group(newParentGroupId);
    if (!demoted || !sibling)
        throw std::invalid_argument("demoteGroup: unknown group");
    // Requiring a sibling also prevents a cycle, as a group's sibling cannot be its descendant.
    // Two root groups count as siblings because both have parent 0.
    if (groupId == newParentGroupId || demoted->parent != sibling->parent)
        throw std::invalid_argument("demoteGroup: the new parent group must be a sibling of '" +
                                    demoted->name + "'");
    // Gathered and checked before the loop, so a failure leaves the links untouched and
    // nearestByFirstPoint gets a nonempty list.
    const std::vector<uint64_t> candidates = guidesInGroup(newParentGroupId);
    if (candidates.empty())
        throw std::invalid_argument("demoteGroup: '" + sibling->name + "' has no guides to follow");
    for (HierarchyGuide& g : guides) {
        if (g.group != groupId)
            continue;
        const uint64_t parentId = nearestByFirstPoint(*this, candidates, g);
        // A former root starts unlocked and so gets offsets below; a guide that already had a
        // parent keeps its lock.
        if (g.parent == 0)
            g.locked = false;
        g.setParent(parentId);
        if (!g.locked)
            g.offsets = computeOffsets(g, *guide(parentId));
    }
    demoted->parent = newParentGroupId;
}

} // namespace velloran
