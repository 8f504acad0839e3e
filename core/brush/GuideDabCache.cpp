/*
 * Keeps one stroke's targets in a root grid and recomputes just the boxes that changed. refresh
 * builds the tables and marks every box dirty; invalidate and invalidatePositions mark more as
 * guides move; refreshBoxes then works off the dirty lists, so it has to run before the boxes are
 * read. Lookups try the position stored at the build first and fall back to ids. The child lists
 * made by refresh also serve treePositions.
 */
#include "brush/GuideDabCache.h"

#include "brush/detail/boxes.h"
#include "guides/GuideHierarchy.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <unordered_set>

namespace velloran {
namespace {

using detail::emptyBox;
using detail::growBox;

constexpr int gridSide = 8;
// A target's box is a pass over its guide's points, some 20 ns.
constexpr std::size_t targetBoxGrain = 64;

// Maps a root to 0..7 along one axis. With lo 0 and extent 4, a root at 3 gives 3 / 4 * 8 = 6, and
// one at 4 gives 8, clamped to 7. A flat axis, or a NaN extent, puts everything in cell 0 instead
// of dividing by it.
int32_t cellAxis(float root, float lo, float extent) {
    if (!(extent > 0.0f))
        return 0;
    const float k = (root - lo) / extent * static_cast<float>(gridSide);
    return std::clamp(static_cast<int32_t>(k), 0, gridSide - 1);
}

} // namespace

void GuideDabCache::refresh(const GuideHierarchy& guides, const BrushParams& brush) {
    const uint64_t key = brushTargetsKey(guides, brush);
    if (valid && hierarchy == &guides && guideCount == guides.guides.size() && targetKey == key)
        return;
    // targetIndex and children are only added to below, so entries of an earlier build must go
    // first.
    reset();
    valid = true;
    hierarchy = &guides;
    guideCount = guides.guides.size();
    targetKey = key;
    targets = brushTargets(guides, brush);
    const std::size_t n = targets.size();
    targetMin.assign(n, Vec3f{});
    targetMax.assign(n, Vec3f{});
    targetDirty.assign(n, true);
    dirtyTargets.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        dirtyTargets[i] = static_cast<int32_t>(i);
    boxesDirty = true;
    for (std::size_t i = 0; i < n; ++i)
        targetIndex[targets[i].id] = static_cast<int32_t>(i);
    targetPosition.resize(n);
    targetAt.assign(guideCount, -1);
    for (std::size_t i = 0; i < n; ++i) {
        // A target whose guide is missing gets guideCount as its position, which fails the range
        // test in targetGuide while the count is unchanged and so leads to the lookup by id.
        const HierarchyGuide* guide = guides.guide(targets[i].id);
        targetPosition[i] =
            guide ? static_cast<std::size_t>(guide - guides.guides.data()) : guideCount;
        if (guide)
            targetAt[targetPosition[i]] = static_cast<int32_t>(i);
    }
    uniqueIds = true;
    for (const HierarchyGuide& guide : guides.guides) {
        // With a duplicated id the lookup can return just one of the guides, so the comparison
        // fails for another and uniqueIds stays false from then on.
        uniqueIds = uniqueIds && guides.guide(guide.id) == &guide;
        if (guide.parent != 0)
            children[guide.parent].push_back(guide.id);
    }

    std::vector<Vec3f> roots(n);
    Vec3f lo, hi;
    emptyBox(lo, hi);
    for (std::size_t i = 0; i < n; ++i) {
        const HierarchyGuide* guide = targetGuide(guides, static_cast<int32_t>(i));
        // A target without a guide or points is filed at the origin, and the origin then counts
        // towards the bounds too.
        roots[i] = guide && !guide->points.empty() ? guide->points[0] : Vec3f{};
        growBox(lo, hi, roots[i], roots[i]);
    }
    const Vec3f extent = hi - lo;
    cellOf.resize(n);
    cellStart.assign(cellCount + 1, 0);
    // Counting sort by cell. Counts go one entry up so that the running sum turns them into
    // starts: counts 2, 0, 3 become 0, 2, 2, 5. Cells are fixed here from the roots; later moves
    // change only the boxes, which may reach well outside the cell's own cube.
    for (std::size_t i = 0; i < n; ++i) {
        cellOf[i] = cellAxis(roots[i].x, lo.x, extent.x) +
                    gridSide * cellAxis(roots[i].y, lo.y, extent.y) +
                    gridSide * gridSide * cellAxis(roots[i].z, lo.z, extent.z);
        ++cellStart[cellOf[i] + 1];
    }
    for (int c = 0; c < cellCount; ++c)
        cellStart[c + 1] += cellStart[c];
    cellTargets.resize(n);
    // A moving copy of the starts, since cellStart itself must survive as the run bounds. Targets
    // stay in ascending order within a cell.
    std::vector<int32_t> next(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        cellTargets[next[cellOf[i]]++] = static_cast<int32_t>(i);
    cellMin.assign(cellCount, Vec3f{});
    cellMax.assign(cellCount, Vec3f{});
    cellDirty.assign(cellCount, true);
    dirtyCells.resize(cellCount);
    for (int c = 0; c < cellCount; ++c)
        dirtyCells[c] = c;
}

void GuideDabCache::refreshBoxes(const GuideHierarchy& guides) {
    if (!boxesDirty)
        return;
    boxesDirty = false;
    // The dirty lists, not a pass over every target: a dab dirties a few thousand of 100k.
    parallelFor(
        0, dirtyTargets.size(),
        [&](std::size_t k) {
            const int32_t i = dirtyTargets[k];
            emptyBox(targetMin[i], targetMax[i]);
            if (const HierarchyGuide* guide = targetGuide(guides, i))
                for (const Vec3f& p : guide->points)
                    growBox(targetMin[i], targetMax[i], p, p);
        },
        targetBoxGrain);
    // Cleared after the parallel pass, not in it: std::vector<bool> packs flags into shared words,
    // so tasks writing neighbouring flags would race.
    for (const int32_t i : dirtyTargets)
        targetDirty[i] = false;
    dirtyTargets.clear();
    // Cell boxes are grown from target boxes, so this pass needs the one above finished.
    parallelFor(0, dirtyCells.size(), [&](std::size_t k) {
        const int32_t c = dirtyCells[k];
        emptyBox(cellMin[c], cellMax[c]);
        for (int32_t j = cellStart[c]; j < cellStart[c + 1]; ++j) {
            const int32_t t = cellTargets[j];
            growBox(cellMin[c], cellMax[c], targetMin[t], targetMax[t]);
        }
    });
    for (const int32_t c : dirtyCells)
        cellDirty[c] = false;
    dirtyCells.clear();
}

void GuideDabCache::reset() { *this = GuideDabCache{}; }

// The id comparison catches guides that were reordered since the build, when the stored position
// holds another guide.
const HierarchyGuide* GuideDabCache::targetGuide(const GuideHierarchy& guides, int32_t t) const {
    const std::size_t pos = targetPosition[t];
    if (pos < guides.guides.size() && guides.guides[pos].id == targets[t].id)
        return &guides.guides[pos];
    return guides.guide(targets[t].id);
}

// Marks the target and its cell together, as the cell's box encloses the target's. The flags keep
// the lists free of duplicates, which would have two parallel tasks write one box.
void GuideDabCache::markDirty(int32_t t) {
    if (!targetDirty[t]) {
        targetDirty[t] = true;
        dirtyTargets.push_back(t);
    }
    if (!cellDirty[cellOf[t]]) {
        cellDirty[cellOf[t]] = true;
        dirtyCells.push_back(cellOf[t]);
    }
    boxesDirty = true;
}

void GuideDabCache::invalidatePositions(const GuideHierarchy& guides,
                                        const std::vector<std::size_t>& positions) {
    if (!valid)
        return;
    // Positions index the guides unchecked, so they must be in range for the hierarchy as it is
    // now. When the stored target does not match the id, the hash lookup decides; guides that are
    // not targets are skipped.
    for (const std::size_t pos : positions) {
        const uint64_t id = guides.guides[pos].id;
        int32_t t = pos < targetAt.size() ? targetAt[pos] : -1;
        if (t < 0 || targets[t].id != id) {
            const auto found = targetIndex.find(id);
            t = found == targetIndex.end() ? -1 : found->second;
        }
        if (t >= 0)
            markDirty(t);
    }
}

void GuideDabCache::invalidate(const std::vector<uint64_t>& ids) {
    if (!valid)
        return;
    std::vector<uint64_t> stack(ids);
    // Stops repeats where one given guide descends from another, and ends the walk even if parents
    // form a loop. Guides that are not targets still pass the walk on to their children.
    std::unordered_set<uint64_t> seen;
    while (!stack.empty()) {
        const uint64_t id = stack.back();
        stack.pop_back();
        if (!seen.insert(id).second)
            continue;
        if (const auto found = targetIndex.find(id); found != targetIndex.end())
            markDirty(found->second);
        if (const auto kids = children.find(id); kids != children.end())
            stack.insert(stack.end(), kids->second.begin(), kids->second.end());
    }
}

bool GuideDabCache::treePositions(const GuideHierarchy& guides, const std::vector<uint64_t>& ids,
                                  std::vector<std::size_t>& out) const {
    // Positions come from ids, so duplicate ids or a changed guide count would yield the wrong
    // trees.
    if (!valid || !uniqueIds || hierarchy != &guides || guideCount != guides.guides.size())
        return false;
    std::vector<std::size_t> stack;
    const auto push = [&](uint64_t id) {
        if (const HierarchyGuide* guide = guides.guide(id))
            stack.push_back(static_cast<std::size_t>(guide - guides.guides.data()));
    };
    for (const uint64_t id : ids)
        push(id);
    std::vector<uint8_t> taken(guides.guides.size(), 0);
    std::vector<std::size_t> found;
    while (!stack.empty()) {
        const std::size_t pos = stack.back();
        stack.pop_back();
        if (taken[pos])
            continue;
        taken[pos] = 1;
        found.push_back(pos);
        if (const auto kids = children.find(guides.guides[pos].id); kids != children.end())
            for (const uint64_t kid : kids->second)
                push(kid);
    }
    // The stack visits guides in no useful order, so the list is ordered by level at the end.
    out = guides.orderByLevel(found);
    return true;
}

} // namespace velloran
