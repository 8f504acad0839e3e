/*
 * Tests one point above each root against the tracer's views and writes a class only for roots
 * that fail.
 */
#include "reference/classifyReferenceRoots.h"

#include "reference/ReferenceTracer.h"
#include "strands/parallelFor.h"

namespace velloran {

void classifyReferenceRoots(const std::vector<SurfacePoint>& roots, const ReferenceTracer& tracer,
                            std::vector<int32_t>& classes, std::size_t grain) {
    parallelFor(
        0, roots.size(),
        [&](std::size_t i) {
            const Vec3f q = roots[i].position + roots[i].normal * (tracer.lift + tracer.step);
            const DirectionSample s = tracer.sample(q);
            // Visibility is tested first, so an unseen point gets 1, never 2. Iterations write
            // just their own entry, which allows the parallel run.
            if (s.views == 0)
                classes[i] = 1;
            else if (s.onHair == 0 || !tracer.hasHairAt(q))
                classes[i] = 2;
        },
        grain);
}

} // namespace velloran
