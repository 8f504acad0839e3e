/*
 * Applies one dab in three stages: it narrows the brush's targets to candidates, shapes each
 * candidate into its own result slot, then writes the results to the hierarchy and refreshes the
 * trees they touch. Shaping may run on several threads, so the write-back starts only once it has
 * finished. A cache carries targets and boxes from dab to dab; it has to be refreshed before its
 * targets are read, and invalidated or reset after guides move or go.
 */
#include "brush/guideDab.h"

#include "brush/BrushToolSettings.h"
#include "brush/DabSphere.h"
#include "brush/GuideDabCache.h"
#include "brush/detail/boxes.h"
#include "brush/shapeGuides.h"
#include "brush/sphereReachesBox.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velloran {
namespace {

// Serial below this many candidates: a pool hand-off costs more than shaping a few guides.
constexpr std::size_t parallelFrom = 32;
constexpr std::size_t shapeGrain = 8;

// Targets box-tested per block, in parallel when the callbacks allow it.
constexpr std::size_t reachGrain = 256;

// The candidate positions into targets, in target order.
std::vector<std::size_t> dabCandidates(const GuideHierarchy& guides, const BrushParams& brush,
                                       const GuideDabInput& dab,
                                       const std::vector<BrushTarget>& targets,
                                       GuideDabCache* cache, const TouchedSet* skip) {
    // A weight callback without a reach callback does not tell where it is zero, so no target may
    // be dropped by its box. Without a weight callback, the sphere of worldRadius is the bound.
    // Guides with fewer than two points are dropped only while pruning.
    const bool pruning = !dab.weight || dab.reach;
    const auto reaches = [&](const Vec3f& lo, const Vec3f& hi) {
        return dab.weight ? dab.reach(lo, hi)
                          : sphereReachesBox(dab.centre, brush.worldRadius, lo, hi);
    };
    // The cell and box verdicts first: they reject most targets without a guide lookup. Only
    // the cells the dab reaches are walked, their targets sorted back into target order.
    std::vector<int32_t> reached;
    if (cache && pruning) {
        cache->refreshBoxes(guides);
        std::vector<int32_t> inCells;
        // Cell c owns the entries of cellTargets from cellStart[c] up to, not including,
        // cellStart[c + 1], so cellStart needs cellCount + 1 entries. With starts 0, 3, 3, 7, cell
        // 1 is empty and skipped before its box is read, and cell 2 owns entries 3 to 6.
        for (int c = 0; c < GuideDabCache::cellCount; ++c)
            if (cache->cellStart[c] < cache->cellStart[c + 1] &&
                reaches(cache->cellMin[c], cache->cellMax[c]))
                inCells.insert(inCells.end(), cache->cellTargets.begin() + cache->cellStart[c],
                               cache->cellTargets.begin() + cache->cellStart[c + 1]);
        // Bytes, not vector<bool>: its packed bits would make threads that write neighbouring
        // elements race.
        std::vector<uint8_t> boxReached(inCells.size(), 0);
        const auto test = [&](std::size_t k) {
            const int32_t t = inCells[k];
            boxReached[k] = reaches(cache->targetMin[t], cache->targetMax[t]) ? 1 : 0;
        };
        // parallelWeight covers the reach callback too, since the test calls it on the pool's
        // threads.
        if (!dab.weight || dab.parallelWeight)
            parallelFor(0, inCells.size(), test, reachGrain);
        else
            for (std::size_t k = 0; k < inCells.size(); ++k)
                test(k);
        for (std::size_t k = 0; k < inCells.size(); ++k)
            if (boxReached[k])
                reached.push_back(inCells[k]);
        std::sort(reached.begin(), reached.end());
    }
    const std::size_t count = cache && pruning ? reached.size() : targets.size();
    std::vector<std::size_t> candidates;
    for (std::size_t k = 0; k < count; ++k) {
        // i is a position in targets on both paths, and it rises with k because reached is sorted.
        const std::size_t i = cache && pruning ? static_cast<std::size_t>(reached[k]) : k;
        const uint64_t id = targets[i].id;
        if (skip && skip->count(id))
            continue;
        const HierarchyGuide* guide =
            cache ? cache->targetGuide(guides, static_cast<int32_t>(i)) : guides.guide(id);
        if (!guide)
            continue;
        if (pruning && guide->points.size() < 2)
            continue;
        if (pruning && !cache) {
            // With no cached box to read, the box is built from the guide's current points.
            Vec3f lo, hi;
            detail::emptyBox(lo, hi);
            for (const Vec3f& p : guide->points)
                detail::growBox(lo, hi, p, p);
            if (!reaches(lo, hi))
                continue;
        }
        candidates.push_back(i);
    }
    return candidates;
}

// The pointwise paint blended into the guide's inherited per-point values (or its plain value
// at every point, 0 when it has none).
void paintPoints(GuideHierarchy& guides, uint64_t id, const BrushParams& brush,
                 const std::vector<float>& weights) {
    const HierarchyGuide* guide = guides.guide(id);
    std::vector<float> values;
    if (!guides.inheritedPointAttribute(guide, brush.attribute, values)) {
        float plain = 0.0f;
        if (!guides.inheritedAttribute(guide, brush.attribute, plain))
            plain = 0.0f;
        // From here on both cases are alike: one value per point, ready to be blended.
        values.assign(guide->points.size(), plain);
    }
    const std::size_t n = std::min(values.size(), weights.size());
    // Weight 0 keeps a value and weight 1 replaces it: 0.2 painted towards 1.0 at weight 0.5 gives
    // 0.2 + 0.8 * 0.5 = 0.6.
    for (std::size_t j = 0; j < n; ++j)
        values[j] += (brush.value - values[j]) * weights[j];
    guides.setPointAttribute(id, brush.attribute, std::move(values));
}

} // namespace

int64_t guideDab(GuideHierarchy& guides, const ScalpMesh* scalp, const BrushParams& brush,
                 const GuideDabInput& dab, GuideDabCache* cache, const GuideDabSets& sets) {
    const DabSphere sphere{dab.centre, brush.worldRadius, dab.weight, brush.falloff};
    std::vector<BrushTarget> ownTargets;
    if (cache)
        cache->refresh(guides, brush);
    else
        ownTargets = brushTargets(guides, brush);
    const std::vector<BrushTarget>& targets = cache ? cache->targets : ownTargets;

    const std::vector<std::size_t> candidates =
        dabCandidates(guides, brush, dab, targets, cache, sets.skip);
    // Slot k belongs to candidate k alone, so threads never share one. The job holds plain
    // pointers to these locals, so the vector must not be resized while shaping runs.
    std::vector<GuideShapeResult> results(candidates.size());
    ShapeGuidesJob job;
    job.order = &candidates;
    job.hierarchy = &guides;
    job.targets = &targets;
    job.sphere = &sphere;
    job.scalp = scalp;
    job.params = &brush;
    job.centre = dab.centre;
    job.step = dab.step;
    job.collide = brush.collide && scalp && !scalp->triangles().empty();
    job.results = results.data();
    // A weight callback not marked parallel forces the serial path whatever the count; otherwise
    // 31 candidates run serially and 32 go to the pool.
    const bool serial = (dab.weight && !dab.parallelWeight) || candidates.size() < parallelFrom;
    if (serial)
        for (std::size_t k = 0; k < candidates.size(); ++k)
            shapeGuideAt(job, k);
    else
        shapeGuides(0, candidates.size(), job, shapeGrain);

    // New points alone are taken together, on the pool; with other edits, one at a time in
    // candidate order, since a parent's new tube reaches its children's new offsets.
    const bool pointsOnly = std::all_of(results.begin(), results.end(), [](const auto& r) {
        // A NaN value means that the result sets no attribute. Erasures pass because they are
        // handled after the loop, and results that changed nothing pass as well.
        return r.erase || (!r.tubeChanged && std::isnan(r.value) && r.pointWeights.empty());
    });
    std::vector<uint64_t> reshaped;
    std::vector<std::vector<Vec3f>> newPoints;
    int64_t count = 0;
    // Only new tubes and new points enter changed and so lead to a tree refresh; attribute values
    // and paint do not.
    std::vector<uint64_t> erased, changed;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const uint64_t id = targets[candidates[k]].id;
        GuideShapeResult& r = results[k];
        // One kind of edit is written per guide, so the order of the branches is their precedence:
        // erase, tube, plain value, point paint, points.
        if (r.erase) {
            erased.push_back(id);
        } else if (r.tubeChanged) {
            guides.setTube(id, std::move(*r.tube));
            changed.push_back(id);
        } else if (!std::isnan(r.value)) {
            guides.setAttribute(id, brush.attribute, r.value);
        } else if (!r.pointWeights.empty()) {
            paintPoints(guides, id, brush, r.pointWeights);
        } else if (!r.points.empty()) {
            if (pointsOnly) {
                reshaped.push_back(id);
                newPoints.push_back(std::move(r.points));
            } else {
                guides.setPoints(id, std::move(r.points));
            }
            changed.push_back(id);
        } else {
            // Skips the count and the sets below, so a candidate that was shaped without effect is
            // not recorded as touched.
            continue;
        }
        ++count;
        if (sets.touched)
            sets.touched->insert(id);
        if (sets.record)
            sets.record->insert(id);
    }
    // The two vectors run in parallel: newPoints[n] belongs to reshaped[n].
    if (!reshaped.empty())
        guides.setPoints(reshaped, newPoints);
    // Removal waits until the loop is done because it takes children along, and a later candidate
    // may be such a child whose id is still to be written.
    if (!erased.empty()) {
        guides.removeGuides(erased);
        if (cache)
            cache->reset();
    }
    if (!changed.empty()) {
        std::vector<std::size_t> trees;
        // When the cache can name the trees by position, those are refreshed directly; otherwise
        // the hierarchy finds them by id. Either way the cache is invalidated after the refresh,
        // in the same terms, positions or ids.
        if (cache && cache->treePositions(guides, changed, trees)) {
            guides.refreshInOrder(trees, scalp);
            cache->invalidatePositions(guides, trees);
        } else {
            guides.refreshGuideTrees(scalp, changed);
            if (cache)
                cache->invalidate(changed);
        }
    }
    return count;
}

} // namespace velloran
