/*
 * Runs one dab over a range of guides, inline or in chunks on the task pool. Each position writes
 * its own result slot and reads the shared job, so chunks need no lock between them.
 */
#include "brush/shapeGuides.h"

#include "brush/BrushToolSettings.h"
#include "brush/keepOffScalp.h"
#include "guides/GuideHierarchy.h"
#include "strands/parallelFor.h"

#include <cmath>

namespace velloran {

void shapeGuideAt(const ShapeGuidesJob& job, std::size_t k) {
    const BrushTarget& target = (*job.targets)[(*job.order)[k]];
    // The target's id must name a guide of this hierarchy, since the lookup is dereferenced
    // directly.
    const HierarchyGuide& guide = *job.hierarchy->guide(target.id);
    const GuideDabWeight weight{job.sphere, target.weight};
    GuideShapeResult r = shapeGuide(guide, job.scalp, *job.params, weight, job.centre, job.step);
    const bool pointsOnly = !r.erase && !r.tubeChanged && std::isnan(r.value) &&
                            r.pointWeights.empty() && !r.points.empty();
    // An erase, tube, value or pointwise paint result skips the collision step. With collide set,
    // the job's scalp must not be null.
    if (job.collide && pointsOnly)
        r.points = keepOffScalp(r.points, *job.scalp, job.params->collideOffset);
    job.results[k] = std::move(r);
}

void shapeGuides(std::size_t begin, std::size_t end, const ShapeGuidesJob& job, std::size_t grain) {
    if (end <= begin)
        return;
    const std::size_t g = grain == 0 ? 1 : grain;
    // With a grain of 0, one position runs inline and two go to the pool.
    if (end - begin <= g) {
        for (std::size_t k = begin; k < end; ++k)
            shapeGuideAt(job, k);
        return;
    }
    // The job travels as a bare context pointer, so it has to outlive every chunk.
    detail::parallelRange(
        begin, end, g,
        [](const void* ctx, std::size_t b, std::size_t e) {
            const auto& shared = *static_cast<const ShapeGuidesJob*>(ctx);
            for (std::size_t k = b; k < e; ++k)
                shapeGuideAt(shared, k);
        },
        &job);
}

} // namespace velloran
