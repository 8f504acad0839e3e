/*
 * Finds the guides under the brush and returns their smoothed curves. With a sized view the work
 * is layered: candidates depend on the guides, revision and filter, the grid on the view, and the
 * curves on the segment count. Replacing the candidates replaces the whole cache, because grid and
 * curves are indexed by candidate position. Without a size, every guide is tested directly until
 * the limit and nothing is cached.
 */
#include "brush/BrushTool.h"

#include "brush/StrokeHost.h"
#include "brush/ToolView.h"
#include "brush/ViewProjection.h"
#include "brush/guideInScope.h"
#include "guides/GuideHierarchy.h"
#include "strands/Polyline.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

// The walk stops only once more than this many curves are collected.
constexpr std::size_t hoverCurveLimit = 4000;

// Set iteration is sorted, so the same hidden names give the same key whatever order they were
// added in.
uint64_t hoverFilterKey(const BrushParams& filter, const std::set<std::string>& skip) {
    uint64_t key = hashCombine(0xb41eb687b2174b39ull,
                               static_cast<uint64_t>(static_cast<int64_t>(filter.level)));
    key = hashString(key, filter.group);
    for (const std::string& name : skip)
        key = hashString(key, name);
    return key;
}

std::vector<Vec3f> hoverCurve(const HierarchyGuide& guide, int32_t segments) {
    return subdividePolyline(guide.points.data(), guide.points.size(), segments);
}

} // namespace

std::vector<std::vector<Vec3f>> BrushTool::hover(StrokeHost& host, const ToolView& view, float x,
                                                 float y) {
    std::vector<std::vector<Vec3f>> result;
    if (settings.tool != BrushToolKind::brush || !host.canStroke())
        return result;
    const std::shared_ptr<const GuideHierarchy> guides = host.sculptedGuides();
    if (!guides)
        return result;
    refreshVisibility(settings.frontFacingOnly ? host.scalp() : nullptr, view);
    const BrushWeightCallback weight = dabWeight(view, x, y);
    BrushParams filter = settings.brush;
    std::set<std::string> skip = host.hiddenGroups();
    // Inside a sculpt node the level, group and hidden names are overridden in local copies only.
    // The filter key then stays the same when the user changes those settings, and the candidates
    // are kept.
    if (!host.sculptNode().empty()) {
        filter.level = 0;
        filter.group.clear();
        skip.clear();
    }
    const int32_t segments = host.curveSegments();

    if (!view.hasSize) {
        hoverCache = nullptr;
        for (const HierarchyGuide& guide : guides->guides) {
            if (result.size() > hoverCurveLimit)
                break;
            if (guideInScope(guide, *guides, filter, skip) && anyPointWeighted(guide, weight))
                result.push_back(hoverCurve(guide, segments));
        }
        return result;
    }

    const uint64_t filterKey = hoverFilterKey(filter, skip);
    const uint64_t revision = host.revision();
    if (!hoverCache || hoverCache->guides != guides || hoverCache->revision != revision ||
        hoverCache->filterKey != filterKey) {
        auto cache = std::make_shared<HoverCache>();
        // Holding the hierarchy keeps the raw candidate pointers valid, and its address cannot be
        // reused by another hierarchy while this cache compares against it.
        cache->guides = guides;
        cache->revision = revision;
        cache->filterKey = filterKey;
        for (const HierarchyGuide& guide : guides->guides)
            if (guideInScope(guide, *guides, filter, skip))
                cache->candidates.push_back(&guide);
        hoverCache = std::move(cache);
    }
    HoverCache& cache = *hoverCache;
    const uint64_t currentViewKey = viewKey(view);
    // A new cache has no grid, so it builds one here; turning the view later rebuilds the grid but
    // keeps the curves.
    if (!cache.grid || cache.viewKey != currentViewKey) {
        std::vector<const std::vector<Vec3f>*> lists;
        lists.reserve(cache.candidates.size());
        for (const HierarchyGuide* guide : cache.candidates)
            lists.push_back(&guide->points);
        cache.grid = std::make_unique<ScreenGuideGrid>(view, lists, 24.0f);
        cache.viewKey = currentViewKey;
    }
    // Another segment count empties all curves at once; each is then built again only when the
    // brush reaches its guide.
    if (cache.segments != segments) {
        cache.segments = segments;
        cache.curves.assign(cache.candidates.size(), {});
        cache.curveReady.assign(cache.candidates.size(), 0);
    }
    // The grid only narrows the search; the weight test below decides. Its indices match
    // candidates because the lists were filled in that order.
    for (const uint32_t i : cache.grid->guidesNear(x, y, std::max(settings.radius, 1.0f))) {
        if (result.size() > hoverCurveLimit)
            break;
        const HierarchyGuide& guide = *cache.candidates[i];
        if (!anyPointWeighted(guide, weight))
            continue;
        if (!cache.curveReady[i]) {
            cache.curves[i] = hoverCurve(guide, segments);
            cache.curveReady[i] = 1;
        }
        result.push_back(cache.curves[i]);
    }
    return result;
}

} // namespace velloran
