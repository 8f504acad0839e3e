/*
 * Applies brush dabs to guides, flow and parts, which are edited in place. The brush functions
 * make one dab at a given centre; the stroke functions cut a path into dabs and combine their
 * results. Both forms end in the same symmetric dab functions, but a stroke also shares one
 * touched record among its dabs, so that an element changed repeatedly counts once.
 */
#include "brush/brushStrokes.h"

#include "brush/BrushToolSettings.h"
#include "brush/GuideDabCache.h"
#include "brush/forEachStrokeDab.h"
#include "brush/symmetricDabs.h"

namespace velloran {

int64_t brushGuides(GuideHierarchy& guides, const ScalpMesh& scalp, const BrushParams& brush,
                    const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight,
                    const BrushReachCallback& reach, GuideDabCache* cache, bool parallelWeight) {
    // The last argument is null because a single dab keeps no record of touched guides; the cache
    // stays the caller's, who may pass it again for the next dab.
    return symmetricGuideDab(guides, scalp, brush,
                             GuideDabInput{centre, step, weight, reach, parallelWeight}, cache,
                             nullptr);
}

int64_t brushGuides(GuideHierarchy& guides, const ScalpMesh& scalp, const BrushParams& brush,
                    const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight) {
    // Runs without a reach test or a cache, and with parallel weighing off.
    return brushGuides(guides, scalp, brush, centre, step, weight, {}, nullptr, false);
}

int64_t brushFlow(FlowSet& flow, const ScalpMesh& scalp, const BrushParams& brush,
                  const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight) {
    return symmetricFlowDab(flow, scalp, brush, centre, step, weight, nullptr);
}

int64_t brushParts(PartSet& parts, const ScalpMesh& scalp, const BrushParams& brush,
                   const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight) {
    return symmetricPartDab(parts, scalp, brush, centre, step, weight, nullptr);
}

int64_t strokeGuides(GuideHierarchy& guides, const ScalpMesh& scalp, const BrushParams& brush,
                     const std::vector<Vec3f>& points) {
    if (points.empty())
        return 0;
    // One cache serves all dabs of the stroke and ends with it.
    GuideDabCache cache;
    TouchedSet touched;
    forEachStrokeDab(brush, points, [&](const Vec3f& centre, const Vec3f& step) {
        // No caller's callback is involved here, so the parallel flag can be set.
        symmetricGuideDab(guides, scalp, brush, GuideDabInput{centre, step, {}, {}, true}, &cache,
                          &touched);
    });
    // The dabs' own counts are ignored: a guide moved by three dabs would add 3 there but is in
    // the set once.
    return static_cast<int64_t>(touched.size());
}

int64_t strokeFlow(FlowSet& flow, const ScalpMesh& scalp, const BrushParams& brush,
                   const std::vector<Vec3f>& points) {
    if (points.empty())
        return 0;
    FlowTouched touched;
    // Both totals are gathered because the mode decides which one counts: two dabs changing the
    // same pin give a sum of 2 but one touched pin.
    int64_t sum = 0;
    forEachStrokeDab(brush, points, [&](const Vec3f& centre, const Vec3f& step) {
        sum += symmetricFlowDab(flow, scalp, brush, centre, step, {}, &touched);
    });
    // Erase records nothing: what it removed is the count.
    if (brush.mode == BrushMode::erase)
        return sum;
    return static_cast<int64_t>(touched.pins.size() + touched.sinks.size());
}

int64_t strokeParts(PartSet& parts, const ScalpMesh& scalp, const BrushParams& brush,
                    const std::vector<Vec3f>& points) {
    if (points.empty())
        return 0;
    PartTouched touched;
    int64_t sum = 0;
    forEachStrokeDab(brush, points, [&](const Vec3f& centre, const Vec3f& step) {
        sum += symmetricPartDab(parts, scalp, brush, centre, step, {}, &touched);
    });
    // These modes leave the touched record empty, so its size would be 0; dabs returning 3 and 1
    // report 4 instead.
    if (brush.mode == BrushMode::erase || brush.mode == BrushMode::cut)
        return sum;
    return static_cast<int64_t>(touched.parts.size());
}

} // namespace velloran
