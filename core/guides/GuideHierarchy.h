#pragma once

#include "guides/CustomTubeShape.h"
#include "guides/GuideGroup.h"
#include "guides/GuideSet.h"
#include "guides/HierarchyGuide.h"
#include "strands/StrandFrames.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloran {

class ScalpMesh;

// The editable guides of a groom: groups in levels (a root group is level 0, its child groups
// level 1, ...), their guides, and the library of custom tube shapes the tubes share. A plain
// value: copies are deep and carry the cached hash. Published as shared_ptr<const>; edits go to
// a private copy on one thread.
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

    void invalidateHash() { hashValid_.store(false, std::memory_order_relaxed); }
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

    // ---- derivation on the scalp (scalp may be null) ----

    // Re-derives every guide, parents before children. A scalp of another topology than the
    // last one drops the stored root-local shapes.
    void refresh(const ScalpMesh* scalp);
    // Re-derives the descendants of the listed guides, not the listed ones.
    void refreshDescendants(const ScalpMesh* scalp, const std::vector<uint64_t>& ids);
    // Re-derives the listed guides and their descendants.
    void refreshGuideTrees(const ScalpMesh* scalp, const std::vector<uint64_t>& ids);
    // Re-derives the guides at these positions, which are ordered by level. Runs of 64 or more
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

    // groupLevel of every group, built once per call.
    std::unordered_map<uint32_t, int> levelsByGroup() const;
    std::vector<std::size_t> withDescendants(const std::vector<uint64_t>& ids,
                                             bool includeGiven) const;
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

    // The cache: the value is stored before the flag (release), the flag read first (acquire).
    mutable std::atomic<bool> hashValid_{false};
    mutable std::atomic<uint64_t> cachedHash_{0};
    std::unordered_map<uint64_t, std::size_t> guideIndex_;
    float widthScale_ = 1.0f;
};

} // namespace velloran
