/*
 * Fills two arrays by strand index in parallel. Both are preset first, so a strand without points
 * can return early and keep the zero position and state 0.
 */
#include "operators/interpolate/strandRootPositions.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

RootPoints strandRootPositions(const StrandSet& strands, const ScalpMesh* scalp) {
    const std::size_t count = strands.strandCount();
    RootPoints out;
    out.positions.assign(count, Vec3f{0.0f, 0.0f, 0.0f});
    out.states.assign(count, 0);
    const std::vector<float>* preview = strands.strandChannel("_preview");
    const std::vector<StrandRoot>& roots = strands.roots.get();
    parallelFor(
        0, count,
        [&](std::size_t i) {
            if (strands.strandPointCount(i) == 0)
                return;
            // Without the preview channel, a strand with points counts as active; with it, 0.5 is
            // already active and 0.49 is not.
            out.states[i] = preview == nullptr || (*preview)[i] >= 0.5f ? 2 : 1;
            const Vec3f& first = strands.strandPoints(i)[0];
            out.positions[i] = scalp != nullptr ? scalp->restPositionAt(roots[i], first) : first;
        },
        256);
    return out;
}

} // namespace velloran
