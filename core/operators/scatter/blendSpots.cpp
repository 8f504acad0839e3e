/*
 * Moves each root along the straight line between its two spots and projects the result back onto
 * the mesh. Each index reads and writes only its own entries, so the parallel loop needs no
 * locking.
 */
#include "operators/scatter/blendSpots.h"

#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

std::vector<StrandRoot> blendSpots(const std::vector<StrandRoot>& even,
                                   const std::vector<StrandRoot>& random, const ScalpMesh& restMesh,
                                   float t) {
    if (t == 0.0f)
        return even;
    if (t == 1.0f)
        return random;
    std::vector<StrandRoot> blended(even.size());
    parallelFor(
        0, even.size(),
        [&](std::size_t i) {
            const Vec3f e = restMesh.positionAt(even[i]);
            const Vec3f r = restMesh.positionAt(random[i]);
            const Vec3f target = e + (r - e) * t;
            // With spots 2 apart and t = 1.5, the target lies 3 from the even spot and the reach
            // is 6. The small constant keeps it above zero when both spots coincide.
            const float reach = length(r - e) * 2.0f * std::max(1.0f, t) + 1e-6f;
            const SurfacePoint hit = restMesh.closestPoint(target, reach);
            if (hit.location.face >= 0)
                blended[i] = hit.location;
            else
                blended[i] = t < 0.5f ? even[i] : random[i];
        },
        256);
    return blended;
}

} // namespace velloran
