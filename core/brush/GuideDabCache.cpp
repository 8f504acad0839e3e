#include "brush/GuideDabCache.h"

#include "brush/detail/boxes.h"
#include "guides/GuideHierarchy.h"

#include <algorithm>
#include <unordered_set>

namespace velloran {
namespace {

using detail::emptyBox;
using detail::growBox;

constexpr int gridSide = 8;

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
    boxesDirty = true;
    for (std::size_t i = 0; i < n; ++i)
        targetIndex[targets[i].id] = static_cast<int32_t>(i);
    for (const HierarchyGuide& guide : guides.guides)
        if (guide.parent != 0)
            children[guide.parent].push_back(guide.id);

    std::vector<Vec3f> roots(n);
    Vec3f lo, hi;
    emptyBox(lo, hi);
    for (std::size_t i = 0; i < n; ++i) {
        const HierarchyGuide* guide = guides.guide(targets[i].id);
        roots[i] = guide && !guide->points.empty() ? guide->points[0] : Vec3f{};
        growBox(lo, hi, roots[i], roots[i]);
    }
    const Vec3f extent = hi - lo;
    cellOf.resize(n);
    cellStart.assign(cellCount + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        cellOf[i] = cellAxis(roots[i].x, lo.x, extent.x) +
                    gridSide * cellAxis(roots[i].y, lo.y, extent.y) +
                    gridSide * gridSide * cellAxis(roots[i].z, lo.z, extent.z);
        ++cellStart[cellOf[i] + 1];
    }
    for (int c = 0; c < cellCount; ++c)
        cellStart[c + 1] += cellStart[c];
    cellTargets.resize(n);
    std::vector<int32_t> next(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        cellTargets[next[cellOf[i]]++] = static_cast<int32_t>(i);
    cellMin.assign(cellCount, Vec3f{});
    cellMax.assign(cellCount, Vec3f{});
    cellDirty.assign(cellCount, true);
}

void GuideDabCache::refreshBoxes(const GuideHierarchy& guides) {
    if (!boxesDirty)
        return;
    boxesDirty = false;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!targetDirty[i])
            continue;
        targetDirty[i] = false;
        emptyBox(targetMin[i], targetMax[i]);
        if (const HierarchyGuide* guide = guides.guide(targets[i].id))
            for (const Vec3f& p : guide->points)
                growBox(targetMin[i], targetMax[i], p, p);
    }
    for (int c = 0; c < cellCount; ++c) {
        if (!cellDirty[c])
            continue;
        cellDirty[c] = false;
        emptyBox(cellMin[c], cellMax[c]);
        for (int32_t k = cellStart[c]; k < cellStart[c + 1]; ++k) {
            const int32_t t = cellTargets[k];
            growBox(cellMin[c], cellMax[c], targetMin[t], targetMax[t]);
        }
    }
}

void GuideDabCache::reset() { *this = GuideDabCache{}; }

void GuideDabCache::invalidate(const std::vector<uint64_t>& ids) {
    if (!valid)
        return;
    std::vector<uint64_t> stack(ids);
    std::unordered_set<uint64_t> seen;
    while (!stack.empty()) {
        const uint64_t id = stack.back();
        stack.pop_back();
        if (!seen.insert(id).second)
            continue;
        if (const auto found = targetIndex.find(id); found != targetIndex.end()) {
            targetDirty[found->second] = true;
            cellDirty[cellOf[found->second]] = true;
            boxesDirty = true;
        }
        if (const auto kids = children.find(id); kids != children.end())
            stack.insert(stack.end(), kids->second.begin(), kids->second.end());
    }
}

} // namespace velloran
