/*
 * Derives shading normals for hair cards from the scalp: one mean normal for a group of strands,
 * then a normal per point that leans away from the curve's direction.
 */
#include "cards/volumeNormals.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {

Vec3f meanRootNormal(const StrandSet& strands, const std::vector<uint64_t>& group,
                     const ScalpMesh& scalp, const Vec3f& fallback) {
    const std::vector<StrandRoot>& roots = strands.roots.get();
    const std::size_t triangles = scalp.triangles().size();
    Vec3f sum;
    for (uint64_t s : group) {
        const StrandRoot& root = roots[s];
        if (root.face >= 0 && static_cast<std::size_t>(root.face) < triangles)
            sum += scalp.normalAt(root);
    }
    // Normals that cancel out leave a sum too short to have a usable direction.
    return length(sum) > 1e-6f ? normalized(sum) : fallback;
}

Vec3f volumeNormalAt(const Vec3f& rootNormal, const std::vector<Vec3f>& points, std::size_t i) {
    const std::size_t last = points.size() - 1;
    // Central difference inside the curve, one-sided at its two ends.
    const Vec3f t = normalized(points[std::min(i + 1, last)] - points[i > 0 ? i - 1 : 0]);
    // With rootNormal (0, 0, 1) and t (0, 0.707, 0.707) this gives (0, -0.25, 0.75). For unit
    // vectors the length never falls below 0.5, so the fallback below is for a rootNormal near
    // zero.
    const Vec3f v = rootNormal - t * (0.5f * dot(rootNormal, t));
    return length(v) > 1e-4f ? normalized(v) : rootNormal;
}

} // namespace velloran
