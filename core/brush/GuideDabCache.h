#pragma once

#include "brush/brushTargets.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velloran {

class GuideHierarchy;
struct HierarchyGuide;
struct BrushParams;

// One stroke's brush targets with their bounding boxes, sorted by root into an 8 x 8 x 8 grid
// over the roots' bounds (cell x + 8 y + 64 z), so one box test rejects a whole cell.
struct GuideDabCache {
    static constexpr int cellCount = 512;

    bool valid = false;
    const GuideHierarchy* hierarchy = nullptr; // identity only
    uint64_t guideCount = 0;
    uint64_t targetKey = 0;
    std::vector<BrushTarget> targets;
    std::unordered_map<uint64_t, int32_t> targetIndex;
    // Each target's guide position at the build and each position's target (-1 for none):
    // lookups without hashing while the guides stay where they were.
    std::vector<std::size_t> targetPosition;
    std::vector<int32_t> targetAt;
    std::unordered_map<uint64_t, std::vector<uint64_t>> children; // in hierarchy order
    std::vector<Vec3f> targetMin, targetMax;
    std::vector<bool> targetDirty;
    std::vector<int32_t> dirtyTargets; // the targets marked in targetDirty, each once
    bool boxesDirty = true;
    std::vector<int32_t> cellOf;
    std::vector<int32_t> cellStart; // 513 entries: each cell's run in cellTargets, then the total
    std::vector<int32_t> cellTargets;
    std::vector<Vec3f> cellMin, cellMax;
    std::vector<bool> cellDirty;
    std::vector<int32_t> dirtyCells; // the cells marked in cellDirty, each once
    // Whether every guide's id names that guide, so `children` gives each guide's tree.
    bool uniqueIds = false;

    // Rebuilds everything unless built for this very hierarchy with its guide count and the
    // brush's target key unchanged.
    void refresh(const GuideHierarchy& guides, const BrushParams& brush);
    // Recomputes the dirty target boxes, then the dirty cell boxes.
    void refreshBoxes(const GuideHierarchy& guides);
    // Back to a new cache; at stroke start and end.
    void reset();
    // Marks the boxes of the guides and all their descendants dirty; nothing when not valid.
    void invalidate(const std::vector<uint64_t>& ids);
    // Marks the boxes of the guides at these positions dirty (treePositions' list holds the
    // descendants already); nothing when not valid.
    void invalidatePositions(const GuideHierarchy& guides,
                             const std::vector<std::size_t>& positions);
    // Target t's guide: by its position while that still holds it, else by id; null when gone.
    const HierarchyGuide* targetGuide(const GuideHierarchy& guides, int32_t t) const;
    // The positions of the guides and all their descendants in the order
    // GuideHierarchy::refreshGuideTrees re-derives them, from the children held here instead of
    // a pass over every guide; false (nothing written) unless valid with unique ids.
    bool treePositions(const GuideHierarchy& guides, const std::vector<uint64_t>& ids,
                       std::vector<std::size_t>& out) const;

private:
    void markDirty(int32_t t);
};

} // namespace velloran
