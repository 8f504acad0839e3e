/*
 * Edits a hierarchy of guides and groups in place, from removal and reparenting to new points,
 * tubes and colors. Guides name each other by id and guideIndex_ maps an id to a position in
 * guides, so removals that shift positions end with rebuildIndex. A following guide holds offsets
 * against its parent, which is why reparenting, unlocking and taking new points go through
 * computeOffsets. Some edits throw on an unknown id and others return quietly; where arguments are
 * checked by throwing, the checks come before any guide or group changes.
 */
#include "guides/GuideHierarchy.h"

#include "guides/orientFrameUp.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace velloran {

namespace {

// A guide's new points cost about a microsecond to take.
constexpr std::size_t setPointsGrain = 16;

// Keeps, in order, the elements whose flag is false.
template <class T>
void eraseFlagged(std::vector<T>& values, const std::vector<bool>& flagged) {
    // Survivors slide down to the write position: flags false, true, false move element 2 into
    // slot 1 and cut the tail from 2. There must be a flag for each element.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!flagged[i]) {
            // Elements ahead of the first removal stay put, because moving an element onto itself
            // could empty its strings and vectors.
            if (kept != i)
                values[kept] = std::move(values[i]);
            ++kept;
        }
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(kept), values.end());
}

// Whether new points leave the first point of a guide derived on a scalp where it was. Only a
// derived root binding holds the first point's place on the scalp.
bool keepsDerivedRoot(const HierarchyGuide& g, const std::vector<Vec3f>& points) {
    // The comparison is exact and needs the old points, so callers ask before they store the new
    // ones.
    return !g.followsParent() && !g.points.empty() && !points.empty() &&
           points.front() == g.points.front() &&
           (g.rootLocal.size() == g.points.size() || g.keepsRoot());
}

} // namespace

// Takes out the listed guides with all their descendants. Positions are marked during the walk and
// erased in one go at the end, since erasing earlier would shift the positions held in the
// children map and in guideIndex_. Unknown ids are skipped.
void GuideHierarchy::removeGuides(const std::vector<uint64_t>& ids) {
    invalidateHash();
    std::unordered_map<uint64_t, std::vector<std::size_t>> children;
    for (std::size_t i = 0; i < guides.size(); ++i)
        if (guides[i].parent != 0)
            children[guides[i].parent].push_back(i);
    std::vector<bool> removed(guides.size(), false);
    std::vector<std::size_t> pending;
    for (const uint64_t id : ids)
        if (const auto it = guideIndex_.find(id); it != guideIndex_.end())
            pending.push_back(it->second);
    bool any = false;
    while (!pending.empty()) {
        const std::size_t pos = pending.back();
        pending.pop_back();
        // A position can be pushed twice, when an id is repeated or both a guide and its ancestor
        // are listed. The test also ends the walk if parent links form a loop.
        if (removed[pos])
            continue;
        removed[pos] = any = true;
        if (const auto it = children.find(guides[pos].id); it != children.end())
            pending.insert(pending.end(), it->second.begin(), it->second.end());
    }
    if (!any)
        return;
    eraseFlagged(guides, removed);
    rebuildIndex();
}

void GuideHierarchy::removeGroup(uint32_t id) {
    invalidateHash();
    if (!group(id))
        return;
    // A child group may stand before its parent in the list, so passes repeat until one adds
    // nothing. With C under B and B under A in the order C, B, removing A dooms B in the first
    // pass and C in the second; the third ends the loop.
    std::unordered_set<uint32_t> doomed{id};
    for (bool grew = true; grew;) {
        grew = false;
        for (const GuideGroup& g : groups)
            if (doomed.count(g.parent) != 0 && doomed.insert(g.id).second)
                grew = true;
    }
    std::vector<bool> groupGone(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i)
        groupGone[i] = doomed.count(groups[i].id) != 0;
    eraseFlagged(groups, groupGone);
    // Guides go by group alone and parent links are not followed. By the rule reparent enforces, a
    // child sits in a subgroup of its parent's group, and that subgroup is doomed too.
    std::vector<bool> guideGone(guides.size());
    for (std::size_t i = 0; i < guides.size(); ++i)
        guideGone[i] = doomed.count(guides[i].group) != 0;
    eraseFlagged(guides, guideGone);
    rebuildIndex();
}

void GuideHierarchy::removeAttribute(const std::string& name) {
    invalidateHash();
    for (HierarchyGuide& g : guides) {
        g.attributes.erase(name);
        g.pointAttributes.erase(name);
    }
}

void GuideHierarchy::renameAttribute(const std::string& from, const std::string& to) {
    invalidateHash();
    if (from == to)
        return;
    const std::vector<std::string> names = attributeNames();
    // The search relies on attributeNames() being sorted. Testing before the loop means a refused
    // name leaves every guide as it was.
    if (std::binary_search(names.begin(), names.end(), to))
        throw std::invalid_argument("a guide attribute named '" + to + "' already exists");
    for (HierarchyGuide& g : guides) {
        // extract gives an empty node for a guide without the attribute, so such guides do not
        // gain the new name.
        if (auto node = g.attributes.extract(from))
            g.attributes.emplace(to, node.mapped());
        if (auto node = g.pointAttributes.extract(from))
            g.pointAttributes.emplace(to, std::move(node.mapped()));
    }
}

void GuideHierarchy::renameGroup(uint32_t id, const std::string& name) {
    invalidateHash();
    if (name.empty())
        throw std::invalid_argument("a guide group needs a name");
    for (const GuideGroup& g : groups)
        if (g.name == name) {
            // Renaming a group to the name it already has is allowed.
            if (g.id != id)
                throw std::invalid_argument("a guide group named '" + name + "' exists");
            break;
        }
    GuideGroup* renamed = editGroup(id);
    if (!renamed)
        throw std::invalid_argument("no such guide group");
    renamed->name = name;
}

void GuideHierarchy::reparent(const std::vector<uint64_t>& ids, uint64_t parentId) {
    invalidateHash();
    const HierarchyGuide* parent = guide(parentId);
    if (!parent)
        throw std::invalid_argument("reparent: unknown parent guide");
    for (const uint64_t id : ids) {
        const HierarchyGuide* g = guide(id);
        if (!g)
            throw std::invalid_argument("reparent: unknown guide");
        // The new parent must sit exactly one group level up: a guide in group 5, itself under
        // group 2, can take a parent from group 2 and no other. A guide in a top-level group,
        // whose parent is 0, cannot be reparented.
        const GuideGroup* own = group(g->group);
        if (!own || own->parent == 0 || parent->group != own->parent)
            throw std::invalid_argument(
                "reparent: the new parent must be in the guide's parent group");
    }
    // Changes start once every id has passed, so one bad id leaves the whole batch untouched. The
    // parent pointer stays valid because guides does not grow or shrink here.
    for (const uint64_t id : ids) {
        HierarchyGuide& g = guides[guideIndex_.at(id)];
        g.setParent(parentId);
        // Offsets measured against the old parent no longer fit. A locked guide carries none;
        // unlockGuide computes them against whichever parent it then has.
        if (!g.locked)
            g.offsets = computeOffsets(g, *parent);
    }
}

HierarchyGuide* GuideHierarchy::lockGuide(uint64_t id) {
    HierarchyGuide* g = editGuide(id);
    // A guide without a parent is returned unchanged, as there is nothing to lock it from.
    if (g && g->parent != 0) {
        g->locked = true;
        g->offsets.clear();
        g->rootLocal.clear();
    }
    return g;
}

HierarchyGuide* GuideHierarchy::unlockGuide(uint64_t id) {
    HierarchyGuide* g = editGuide(id);
    if (!g || g->parent == 0 || !g->locked)
        return g;
    const HierarchyGuide* parent = guide(g->parent);
    // Null here means the parent id leads nowhere, and the guide stays locked. A guide that is
    // already unlocked or has no parent is returned as it is.
    if (!parent)
        return nullptr;
    g->offsets = computeOffsets(*g, *parent);
    g->locked = false;
    g->rootLocal.clear();
    return g;
}

void GuideHierarchy::setAttribute(uint64_t id, const std::string& name, float value) {
    if (HierarchyGuide* g = editGuide(id))
        g->attributes[name] = value;
}

void GuideHierarchy::setPointAttribute(uint64_t id, const std::string& name,
                                       std::vector<float> values) {
    HierarchyGuide* g = editGuide(id);
    if (!g)
        return;
    // An empty list deletes the attribute; any other list is resampled to the guide's current
    // point count.
    if (values.empty())
        g->pointAttributes.erase(name);
    else
        g->pointAttributes[name] = resampleValueList(values, g->points.size());
}

void GuideHierarchy::setPoints(uint64_t id, std::vector<Vec3f> points) {
    HierarchyGuide* g = editGuide(id);
    if (!g)
        throw std::invalid_argument("setPoints: unknown guide");
    const bool keepRoot = keepsDerivedRoot(*g, points);
    g->points = std::move(points);
    takeNewPoints(*g, keepRoot);
}

void GuideHierarchy::setPoints(const std::vector<uint64_t>& ids,
                               std::vector<std::vector<Vec3f>>& points) {
    if (points.size() != ids.size())
        throw std::invalid_argument("setPoints: one point list per guide");
    // Lookups run in parallel and mark an unknown id with guides.size(), one past the last
    // position; the loop below turns that mark into an exception on the calling thread.
    std::vector<std::size_t> positions(ids.size());
    parallelFor(
        0, ids.size(),
        [&](std::size_t k) {
            const auto it = guideIndex_.find(ids[k]);
            positions[k] = it == guideIndex_.end() ? guides.size() : it->second;
        },
        setPointsGrain);
    std::vector<uint8_t> listed(guides.size(), 0);
    bool independent = true;
    for (const std::size_t pos : positions) {
        if (pos == guides.size())
            throw std::invalid_argument("setPoints: unknown guide");
        // A guide listed twice would be written by two tasks at once, so a repeat forces the
        // serial path.
        independent = independent && listed[pos] == 0;
        listed[pos] = 1;
    }
    // A follower's offsets read its parent's points. If both are in the batch, the parent could be
    // changing during that read, so the guides are taken one by one in list order.
    for (std::size_t k = 0; k < ids.size() && independent; ++k) {
        const HierarchyGuide& g = guides[positions[k]];
        if (g.followsParent())
            if (const auto it = guideIndex_.find(g.parent); it != guideIndex_.end())
                independent = listed[it->second] == 0;
    }
    invalidateHash();
    // Into the guide's own storage when the count holds, and the new list freed here: on the
    // pool, each task then frees what a pool thread made instead of the caller freeing it all.
    const auto take = [&](std::size_t k) {
        HierarchyGuide& g = guides[positions[k]];
        const bool keepRoot = keepsDerivedRoot(g, points[k]);
        if (g.points.size() == points[k].size())
            std::copy(points[k].begin(), points[k].end(), g.points.begin());
        else
            g.points.swap(points[k]);
        // Since points is passed by reference, the caller's lists come back empty.
        std::vector<Vec3f>().swap(points[k]);
        takeNewPoints(g, keepRoot);
    };
    if (independent)
        parallelFor(0, ids.size(), take, setPointsGrain);
    else
        for (std::size_t k = 0; k < ids.size(); ++k)
            take(k);
}

void GuideHierarchy::takeNewPoints(HierarchyGuide& g, bool keepRoot) const {
    // The old root-local shape no longer matches the points. At most its first entry, the root's
    // place on the scalp, is kept.
    if (keepRoot)
        g.rootLocal.resize(1);
    else
        g.rootLocal.clear();
    if (g.followsParent())
        if (const HierarchyGuide* parent = guide(g.parent))
            g.offsets = computeOffsets(g, *parent);
    g.fitPointAttributes();
}

void GuideHierarchy::reshapeGuide(uint64_t id, std::vector<Vec3f> points) {
    HierarchyGuide* g = editGuide(id);
    if (!g || points.size() < 2)
        return;
    // The frame turns by the same change as the root direction, so this must run while the old
    // points are still there. Offsets and rootLocal are left to the caller.
    if (g->points.size() >= 2)
        g->frameUp =
            transportDirection(g->frameUp, rootDirection(g->points), rootDirection(points));
    // Into the guide's own storage when the count holds: moving in would free it here, and a
    // pool freeing storage a copy made on another thread waits on that thread's allocator lock.
    if (g->points.size() == points.size())
        std::copy(points.begin(), points.end(), g->points.begin());
    else
        g->points = std::move(points);
}

void GuideHierarchy::setGuideShape(uint64_t id, std::vector<Vec3f> points, const Vec3f& frameUp) {
    HierarchyGuide* g = editGuide(id);
    if (!g || points.size() < 2)
        return;
    // Unlike reshapeGuide, this stores the frame it is given instead of carrying the old one over.
    g->frameUp = frameUp;
    g->points = std::move(points);
}

void GuideHierarchy::setTube(uint64_t id, TubeSpec tube) {
    HierarchyGuide* g = editGuide(id);
    if (!g)
        return;
    // Compared before the tube is replaced. Going from unshaped to shaped counts, as does swapping
    // one shape for another; going back to unshaped does not.
    const bool newCrossSection =
        tube.isShaped() && (!g->tube.isShaped() || !g->tube.sameShape(tube));
    // A primary with children keeps its frame: turning it would turn every child.
    if (newCrossSection && g->parent == 0 &&
        std::none_of(guides.begin(), guides.end(),
                     [&](const HierarchyGuide& other) { return other.parent == id; }))
        g->reorientFrame = true;
    g->tube = std::move(tube);
    adoptTubeShape(g->tube);
}

void GuideHierarchy::setGroupColor(uint32_t id, const Vec3f& color) {
    GuideGroup* g = editGroup(id);
    if (!g)
        throw std::invalid_argument("setGroupColor: unknown group");
    g->hasColor = true;
    g->color = color;
}

} // namespace velloran
