#include "mesh/ScalpBvh.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/rayWalk.h"

namespace velloran {

bool ScalpMesh::rayHitsWithin(const Vec3f& origin, const Vec3f& direction,
                              float maxDistance) const {
    const float directionLength = length(direction);
    if (triangles_.empty() || directionLength == 0.0f || !(maxDistance > 0.0f))
        return false;
    // Any tree answers alike: a hit inside its own triangle's box grown by the margin lies in
    // boxes the ray enters before it, and the first such hit before maxDistance ends the walk;
    // intersectRay's nearest hit is then before maxDistance too. A hit outside its own box is a
    // rounding artefact that intersectRay may or may not take as its nearest, so such a ray gets
    // intersectRay's own answer.
    const FittedBvh& primary = bvh();
    const FittedBvh& tree = primary.refitted && hasFreshBvh() ? bvhHolder_->fresh : primary;
    const float m = queryMargin(tree.scale, origin);
    const detail::SlabRay ray(origin, direction, directionLength, m);
    const auto reach = [maxDistance] { return maxDistance; };
    bool artefact = false;
    const auto open = [&](uint32_t n, const uint32_t*, const detail::RayHits4& h)
        __attribute__((always_inline)) {
        for (uint32_t i = 0; i < n; ++i) {
            const float t = h.t[i];
            if (!(t >= 0.0f && t < maxDistance))
                continue;
            if (!(h.inBox >> i & 1))
                artefact = true;
            return false;
        }
        return true;
    };
    const bool walked = detail::walkAlongRay(tree, triangles_, points_, ray, reach, open);
    if (!artefact)
        return !walked;
    float t = 0.0f;
    return intersectRay(origin, direction, nullptr, &t) && t < maxDistance;
}

} // namespace velloran
