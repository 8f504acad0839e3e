#pragma once

#include "guides/ChildGuideSettings.h"
#include "guides/CustomTubeShape.h"
#include "guides/GuideGroup.h"
#include "guides/GuideSet.h"
#include "guides/HierarchyGuide.h"
#include "strands/StrandFrames.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloran {

class ScalpMesh;
class ScalpTransfer;
struct BoundsFit;

// The editable guides of a groom: groups in levels (a root group is level 0, its child groups
// level 1, ...), their guides, and the library of custom tube shapes the tubes share. A plain
// value: copies are deep and carry the cached hash. Published as shared_ptr<const>; edits go to
// a private copy on one thread.
//
// Edits check every precondition before they change anything and throw std::invalid_argument
// naming the operation; the cached hash is marked stale in any case. None of them derives the
// guides on the scalp: the caller refreshes afterwards.
//
// Whoever changes groups, guides, scalpTopology or tubeShapes directly calls invalidateHash()
// first, and rebuildIndex() after adding, removing or reordering guides.
class GuideHierarchy {
public:
    std::vector<GuideGroup> groups;     // creation (or file) order
    std::vector<HierarchyGuide> guides; // creation (or file) order
    uint32_t nextGroupId = 1;           // id of the next new group
    uint64_t nextGuideId = 1;           // lower bound of the next generated guide id
    uint64_t scalpTopology = 0;         // topology hash of the scalp last fitted to; 0 for none
    TubeShapeLibrary tubeShapes;
    std::vector<std::string> warnings; // of the last read, for the host to report

    GuideHierarchy() = default;
    GuideHierarchy(const GuideHierarchy& other);
    GuideHierarchy(GuideHierarchy&& other) noexcept;
    GuideHierarchy& operator=(const GuideHierarchy& other);
    GuideHierarchy& operator=(GuideHierarchy&& other) noexcept;
    ~GuideHierarchy() = default;

    // ---- lookups ----

    // The first group of that id (linear: hierarchies have few groups), or null.
    const GuideGroup* group(uint32_t id) const;
    // Parent links from the group to a root group (a parent id naming no group ends the walk);
    // -1 for an unknown id or a parent loop.
    int groupLevel(uint32_t id) const;
    // The largest group level; -1 without groups.
    int maxLevel() const;
    // Id of the first group of exactly that name; 0 for none.
    uint32_t groupId(const std::string& name) const;
    // The guide of that id (the later one when two share it), or null. Constant time.
    const HierarchyGuide* guide(uint64_t id) const;
    // guide(id) for editing; invalidates the hash first, also for an unknown id.
    HierarchyGuide* editGuide(uint64_t id);
    // Ids of the guides in that group / with that parent, in guide order.
    std::vector<uint64_t> guidesInGroup(uint32_t groupId) const;
    std::vector<uint64_t> childGuides(uint64_t guideId) const;
    bool hasAttributes() const;
    bool hasPointAttributes() const;
    // Every per-guide and per-point attribute name, sorted, once each.
    std::vector<std::string> attributeNames() const;
    std::vector<std::string> pointAttributeNames() const;
    // The value of the guide's nearest ancestor (the guide included) that has the attribute;
    // false for a null guide, a missing one, or a parent loop. Per-point lists come resampled to
    // the guide's point count.
    bool inheritedAttribute(const HierarchyGuide* guide, const std::string& name, float& out) const;
    bool inheritedPointAttribute(const HierarchyGuide* guide, const std::string& name,
                                 std::vector<float>& out) const;
    // Every attribute reaching the guide, the nearest definition winning.
    std::map<std::string, float> inheritedAttributes(const HierarchyGuide* guide) const;
    std::map<std::string, std::vector<float>>
    inheritedPointAttributes(const HierarchyGuide* guide) const;
    // The guide positions stably sorted by their group's level (unknown groups count as 0).
    std::vector<std::size_t> orderByLevel(const std::vector<std::size_t>& positions) const;
    // Content hash of everything stored except colours and read bookkeeping; computed once per
    // edit. Safe on a shared hierarchy from several threads.
    uint64_t hash() const;

    // ---- bookkeeping ----

    // Reads before it writes: pool tasks editing distinct guides then share the flag's cache
    // line instead of taking it in turn.
    void invalidateHash() {
        if (hashValid_.load(std::memory_order_relaxed))
            hashValid_.store(false, std::memory_order_relaxed);
    }
    // The first id at or after nextGuideId that no guide has; nextGuideId moves past it.
    uint64_t newGuideId();
    // Enters every guide in the id index, later guides winning on shared ids.
    void rebuildIndex();
    float widthScale() const { return widthScale_; }
    // The groom scale: multiplies tube widths in guide sets and root-local shapes. A value not
    // above 0, infinite or NaN stores 1.
    void setWidthScale(float scale);

    // ---- tube shape library ----

    // Binds a tube with a custom shape to the library: the library's shape of that name wins,
    // else the tube's shape joins the library.
    void adoptTubeShape(TubeSpec& tube);
    // A new shape (makeCustomTubeShape, whose failures propagate) stored under the name, every
    // tube of that name pointed at it.
    std::shared_ptr<const CustomTubeShape>
    defineTubeShape(const std::string& name, std::vector<ProfilePoint> points, bool smooth);
    // Throws std::invalid_argument "no tube shape named '<from>'", the checkTubeShapeName
    // messages, or "a tube shape named '<to>' exists".
    void renameTubeShape(const std::string& from, const std::string& to);
    // Drops the shape; its tubes become round. Returns how many guides changed. Throws
    // std::invalid_argument "no tube shape named '<name>'".
    std::size_t removeTubeShape(const std::string& name);
    std::shared_ptr<const CustomTubeShape> tubeShape(const std::string& name) const;
    std::size_t tubeShapeUsers(const std::string& name) const;

    // ---- adding guides and groups ----

    // A new group under the parent group (0: a root group). Throws "addGroup: unknown parent
    // group" or "addGroup: group '<name>' exists" (under any parent).
    uint32_t addGroup(const std::string& name, uint32_t parentGroupId);
    // A primary guide in a root group, id 0 taking a new one; frameUp lies across its root
    // direction. Throws "addGuide: unknown group", "addGuide: primary guides belong in root
    // groups" or "addGuide: duplicate guide id".
    uint64_t addGuide(uint32_t groupId, std::vector<Vec3f> points, TubeSpec tube, uint64_t id = 0);
    // A child following the parent guide from its current points. Without a tube, or with one
    // of no widths, the parent's tube at 0.35 of its widths. Throws "addChildGuide: not a child
    // group", "addChildGuide: the parent must be in the group's parent group" or "addChildGuide:
    // a guide needs at least 2 points".
    uint64_t addChildGuide(uint32_t groupId, uint64_t parentGuideId, std::vector<Vec3f> points,
                           std::optional<TubeSpec> tube = std::nullopt);
    // The set's guides of 2 or more points as primaries, keeping free ids, roots and attributes;
    // widths divided by the width scale. Adds all or, failing as addGuide does, none.
    std::vector<uint64_t> addGuidesFromSet(uint32_t groupId, const GuideSet& set,
                                           const TubeSpec& defaultTube);
    // Moves the group one level up: its guides attach to their grandparents, or become primaries
    // keeping their points. Throws "promoteGroup: unknown group" or "promoteGroup: '<name>' is
    // already a root group".
    void promoteGroup(uint32_t groupId);
    // Moves the group under its sibling; each guide follows the sibling's guide with the nearest
    // first point. Throws "demoteGroup: unknown group", "demoteGroup: the new parent group must
    // be a sibling of '<name>'" or "demoteGroup: '<sibling>' has no guides to follow".
    void demoteGroup(uint32_t groupId, uint32_t newParentGroupId);

    // ---- editing guides and groups ----

    // Removes the guides and all their descendants; unknown ids are ignored.
    void removeGuides(const std::vector<uint64_t>& ids);
    // Removes the group, the groups below it and all their guides; an unknown id removes nothing.
    void removeGroup(uint32_t id);
    // Erases the per-guide and per-point attribute of that name from every guide.
    void removeAttribute(const std::string& name);
    // Throws "a guide attribute named '<to>' already exists" when any guide uses the new name.
    void renameAttribute(const std::string& from, const std::string& to);
    // Throws "a guide group needs a name", "a guide group named '<name>' exists" or "no such
    // guide group"; a group may take its own name again.
    void renameGroup(uint32_t id, const std::string& name);
    // Attaches child guides to another guide of their group's parent group; unlocked ones keep
    // their points through new offsets. Throws "reparent: unknown parent guide", "reparent:
    // unknown guide" or "reparent: the new parent must be in the guide's parent group".
    void reparent(const std::vector<uint64_t>& ids, uint64_t parentId);
    // A child guide keeps its current points as its own; primaries are left alone. Null for an
    // unknown id.
    HierarchyGuide* lockGuide(uint64_t id);
    // A locked child follows its parent again from its current points. Null for an unknown id
    // or a missing parent.
    HierarchyGuide* unlockGuide(uint64_t id);
    // Unknown ids change nothing.
    void setAttribute(uint64_t id, const std::string& name, float value);
    // The values resampled to the guide's point count; an empty list erases the attribute.
    // Unknown ids change nothing.
    void setPointAttribute(uint64_t id, const std::string& name, std::vector<float> values);
    // New points, with new offsets for a following child. Where the first point stays as it
    // was, the next derivation keeps the root. Throws "setPoints: unknown guide".
    void setPoints(uint64_t id, std::vector<Vec3f> points);
    // setPoints(ids[k], points[k]) for each k in order, the lists left empty; on the pool when
    // no guide is listed twice or listed with its parent. Throws "setPoints: unknown guide" or
    // "setPoints: one point list per guide" before changing anything.
    void setPoints(const std::vector<uint64_t>& ids, std::vector<std::vector<Vec3f>>& points);
    // New points (2 or more) with frameUp turned from the old root direction to the new one;
    // everything else kept.
    void reshapeGuide(uint64_t id, std::vector<Vec3f> points);
    // Exactly these points (2 or more) and frameUp.
    void setGuideShape(uint64_t id, std::vector<Vec3f> points, const Vec3f& frameUp);
    // A new tube bound to the shape library; a childless primary taking a new shaped cross-
    // section gets its frame laid across it at the next derivation. Unknown ids change nothing.
    void setTube(uint64_t id, TubeSpec tube);
    // Display only: the hash stays valid. Throws "setGroupColor: unknown group".
    void setGroupColor(uint32_t id, const Vec3f& color);

    // ---- child guides ----

    // Fills the child group (made under the parent group when no group has its name) with
    // `count` children per parent guide (all guides of the parent group, or parentIds), laid out
    // at random inside the parents' tubes; earlier children of those parents there are replaced.
    // The same hierarchy, settings and seed give the same ids and offsets. Returns the child
    // group's id. Throws "generateChildren: unknown parent group", "generateChildren: guide <id>
    // is not in the parent group" or "generateChildren: group '<name>' belongs to another parent
    // group".
    uint32_t generateChildren(uint32_t parentGroupId, const std::string& childGroupName,
                              const ChildGuideSettings& settings,
                              const std::vector<uint64_t>* parentIds = nullptr);

    // ---- mirroring across the plane where coordinate `axis` equals `offset` ----

    // In every root group: guides rooted on the dropped side are removed with their
    // descendants, those on the kept side (positive when keepPositive) copied across with their
    // child guides. Guides on the plane, and guides of fewer than 2 points, are not copied.
    // Returns the new ids, each parent before its children. Throws "mirrorAll: axis must be 0,
    // 1 or 2".
    std::vector<uint64_t> mirrorAll(int32_t axis, float offset, bool keepPositive);
    // The same for the primaries of one root group, without child guides. Throws "mirrorGroup:
    // unknown group", "mirrorGroup: mirror root groups (then regenerate children)" or
    // "mirrorGroup: axis must be 0, 1 or 2".
    std::vector<uint64_t> mirrorGroup(uint32_t groupId, int32_t axis, float offset,
                                      bool keepPositive);

    // ---- moving to a new scalp ----

    // Moves every guide that owns its root rigidly with it onto the transfer's new scalp, turned
    // with the surface and scaled (not with keepGuideLengths); widths and the following
    // children's axial offsets take the scale. Derives the guides on the old scalp before and on
    // the new one after. Throws "transfer: the new scalp has no faces" before any change.
    void transfer(const ScalpTransfer& transfer);
    // The same through a transfer by this move and scale.
    void transfer(const ScalpMesh& oldScalp, const ScalpMesh& newScalp, const BoundsFit& move);

    // ---- derivation on the scalp (scalp may be null) ----

    // Re-derives every guide, parents before children. A scalp of another topology than the
    // last one drops the stored root-local shapes.
    void refresh(const ScalpMesh* scalp);
    // Re-derives the descendants of the listed guides, not the listed ones.
    void refreshDescendants(const ScalpMesh* scalp, const std::vector<uint64_t>& ids);
    // Re-derives the listed guides and their descendants.
    void refreshGuideTrees(const ScalpMesh* scalp, const std::vector<uint64_t>& ids);
    // For each listed level (ids by level, ascending), edit(level, ids) reshapes some of those
    // guides (distinct guides may be reshaped on the pool) and returns their ids; the guides
    // below come out as refreshDescendants after every edit would leave them. Where every parent
    // link descends a level, each is re-derived once, just before its own level's edit.
    void editByLevel(
        const ScalpMesh* scalp, const std::map<int, std::vector<uint64_t>>& levels,
        const std::function<std::vector<uint64_t>(int, const std::vector<uint64_t>&)>& edit);
    // Gives every guide of `moved` with 2 or more points whose id the hierarchy holds those
    // points (reshapeGuide), then re-derives exactly those guides on the scalp (may be null).
    void followScalp(const GuideSet& moved, const ScalpMesh* scalp);
    // Re-derives the guides at these positions, which are ordered by level. Runs of 8 or more
    // same-level guides without a parent among them run in parallel.
    void refreshInOrder(const std::vector<std::size_t>& positions, const ScalpMesh* scalp);
    // Re-derives one guide: its points or root, root normal and roll. parentFrames (may be
    // null) are the frames of its parent.
    void refreshGuide(HierarchyGuide& guide, const ScalpMesh* scalp,
                      const std::vector<StrandFrame>* parentFrames);
    // The child's points rebuilt from its offsets in the parent's tube; with a scalp, bent with
    // a shaped parent's root and re-rooted.
    void deriveChild(HierarchyGuide& child, const HierarchyGuide& parent, const ScalpMesh* scalp,
                     const std::vector<StrandFrame>* parentFrames);
    // The offsets that make deriveChild without a scalp give back the child's points (resampled
    // to the parent's point count).
    std::vector<Vec3f> computeOffsets(const HierarchyGuide& child,
                                      const HierarchyGuide& parent) const;

    // ---- guides as strands ----

    // The guides of every group of that level (negative: the deepest) with 2 or more points,
    // tube widths times the width scale, attributes inherited from ancestors.
    GuideSet levelGuides(int level) const;
    // The same for the guides of one group; level groupLevel(groupId).
    GuideSet groupGuides(uint32_t groupId) const;

private:
    using FramesCache = std::unordered_map<std::size_t, std::vector<StrandFrame>>;

    // What setPoints does after the points: new offsets when following; the root binding
    // dropped, or with keepRoot (a derived guide's first point as it was) narrowed to the first
    // point's entry.
    void takeNewPoints(HierarchyGuide& g, bool keepRoot) const;

    // groupLevel of every group, built once per call.
    std::unordered_map<uint32_t, int> levelsByGroup() const;
    std::vector<std::size_t> withDescendants(const std::vector<uint64_t>& ids,
                                             bool includeGiven) const;
    // Each guide's level and its parent's position (none: size()) when ids are unique, every
    // group known and of level 0 or more, and every parent link goes to a lower level; false
    // otherwise.
    bool descendingLinks(std::vector<int>& levelAt, std::vector<std::size_t>& parentAt) const;
    // Re-derives the guides at these positions, none of them the parent of another, on the pool.
    void deriveApart(const std::vector<std::size_t>& run, const std::vector<std::size_t>& parentAt,
                     const ScalpMesh* scalp);
    // refreshGuide, deriveGuide and deriveChild without touching the hash, for the pool: each
    // writes only the guide it is given.
    void rederive(HierarchyGuide& guide, const ScalpMesh* scalp,
                  const std::vector<StrandFrame>* parentFrames);
    void deriveGuide(HierarchyGuide& guide, const ScalpMesh* scalp,
                     const std::vector<StrandFrame>* parentFrames);
    void buildChild(HierarchyGuide& child, const HierarchyGuide& parent, const ScalpMesh* scalp,
                    const std::vector<StrandFrame>* parentFrames);
    void refreshRun(const std::size_t* positions, std::size_t count, const ScalpMesh* scalp,
                    FramesCache& frames);
    void appendSetGuide(GuideSet& set, const HierarchyGuide& guide, int level, bool withAttributes,
                        bool withPointAttributes) const;
    void copyHashFrom(const GuideHierarchy& other);
    // The first group of that id (as group() finds it) / the last one, which promoteGroup
    // changes; null for none.
    GuideGroup* editGroup(uint32_t id);
    GuideGroup* lastGroup(uint32_t id);
    // addGuide and addChildGuide after their checks: the id is free and not 0, the parent
    // exists. tube may be null for the parent's thinner tube.
    void appendGuide(uint32_t groupId, uint64_t id, std::vector<Vec3f> points, TubeSpec tube);
    void appendChildGuide(uint32_t groupId, uint64_t id, uint64_t parentId,
                          std::vector<Vec3f> points, const TubeSpec* tube);
    // The kept guide's mirrored copy as a primary, then its children's under it. `guides` must
    // have room for every copy: the sources are read in place.
    void mirrorTree(uint64_t sourceId, int32_t axis, float offset,
                    const std::unordered_map<uint64_t, std::vector<uint64_t>>& children,
                    std::vector<uint64_t>& created);

    // The cache: the value is stored before the flag (release), the flag read first (acquire).
    mutable std::atomic<bool> hashValid_{false};
    mutable std::atomic<uint64_t> cachedHash_{0};
    std::unordered_map<uint64_t, std::size_t> guideIndex_;
    float widthScale_ = 1.0f;
};

} // namespace velloran
