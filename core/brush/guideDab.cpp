#include "brush/guideDab.h"

#include "brush/BrushToolSettings.h"
#include "brush/DabSphere.h"
#include "brush/GuideDabCache.h"
#include "brush/detail/boxes.h"
#include "brush/shapeGuides.h"
#include "brush/sphereReachesBox.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"

#include <array>
#include <cmath>
#include <numeric>

namespace velloran {
namespace {

// Serial below this many candidates: a pool hand-off costs more than shaping a few guides.
constexpr std::size_t parallelFrom = 32;
constexpr std::size_t shapeGrain = 8;

// The candidate positions into targets, in target order.
std::vector<std::size_t> dabCandidates(const GuideHierarchy& guides, const BrushParams& brush,
                                       const GuideDabInput& dab,
                                       const std::vector<BrushTarget>& targets,
                                       GuideDabCache* cache, const TouchedSet* skip) {
    const bool pruning = !dab.weight || dab.reach;
    const auto reaches = [&](const Vec3f& lo, const Vec3f& hi) {
        return dab.weight ? dab.reach(lo, hi)
                          : sphereReachesBox(dab.centre, brush.worldRadius, lo, hi);
    };
    std::array<uint8_t, GuideDabCache::cellCount> cellVerdict;
    if (cache && pruning) {
        cache->refreshBoxes(guides);
        cellVerdict.fill(255);
    }
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const uint64_t id = targets[i].id;
        // The cell and box verdicts first: they reject most targets without a guide lookup.
        if (cache && pruning) {
            const int32_t c = cache->cellOf[i];
            uint8_t& verdict = cellVerdict[c];
            if (verdict == 255)
                verdict = reaches(cache->cellMin[c], cache->cellMax[c]) ? 1 : 0;
            if (verdict == 0 || !reaches(cache->targetMin[i], cache->targetMax[i]))
                continue;
        }
        if (skip && skip->count(id))
            continue;
        const HierarchyGuide* guide = guides.guide(id);
        if (!guide)
            continue;
        if (pruning && guide->points.size() < 2)
            continue;
        if (pruning && !cache) {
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
        values.assign(guide->points.size(), plain);
    }
    const std::size_t n = std::min(values.size(), weights.size());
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
    const bool serial = (dab.weight && !dab.parallelWeight) || candidates.size() < parallelFrom;
    if (serial)
        for (std::size_t k = 0; k < candidates.size(); ++k)
            shapeGuideAt(job, k);
    else
        shapeGuides(0, candidates.size(), job, shapeGrain);

    int64_t count = 0;
    std::vector<uint64_t> erased, changed;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const uint64_t id = targets[candidates[k]].id;
        GuideShapeResult& r = results[k];
        if (r.erase) {
            erased.push_back(id);
        } else if (r.tubeChanged) {
            guides.setTube(id, std::move(r.tube));
            changed.push_back(id);
        } else if (!std::isnan(r.value)) {
            guides.setAttribute(id, brush.attribute, r.value);
        } else if (!r.pointWeights.empty()) {
            paintPoints(guides, id, brush, r.pointWeights);
        } else if (!r.points.empty()) {
            guides.setPoints(id, std::move(r.points));
            changed.push_back(id);
        } else {
            continue;
        }
        ++count;
        if (sets.touched)
            sets.touched->insert(id);
        if (sets.record)
            sets.record->insert(id);
    }
    if (!erased.empty()) {
        guides.removeGuides(erased);
        if (cache)
            cache->reset();
    }
    if (!changed.empty()) {
        guides.refreshGuideTrees(scalp, changed);
        if (cache)
            cache->invalidate(changed);
    }
    return count;
}

} // namespace velloran
