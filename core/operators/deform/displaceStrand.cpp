/*
 * Shifts a strand's points by one direction scaled with distance and profile, leaving the root in
 * place. The direction is chosen once per strand: the scalp's normal if wanted and the root lies
 * on a triangle, else the field's expression, else the prepared constant.
 */
#include "operators/deform/displaceStrand.h"

#include "fields/VectorField.h"
#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "operators/ProfileTable.h"
#include "strands/StrandSet.h"

namespace velloran {

namespace {

Vec3f normalizedOrZero(const Vec3f& v) {
    const float len = length(v);
    // A nearly zero vector becomes no movement instead of being scaled up to a full-length,
    // arbitrary direction.
    return len > 1e-6f ? v / len : Vec3f{};
}

Vec3f displaceDirection(const DisplaceSettings& displace, const StrandRoot& root, uint64_t s) {
    if (displace.useNormal && displace.scalp && root.face >= 0 &&
        static_cast<uint64_t>(root.face) < displace.scalp->triangles().size())
        return displace.scalp->normalAt(root);
    if (displace.direction.hasExpression)
        return normalizedOrZero(displace.direction.atStrand(displace.input, s));
    return displace.constantDirection;
}

} // namespace

void displaceStrand(const DisplaceSettings& displace, StrandSet& strands, uint64_t s) {
    const uint64_t n = strands.strandPointCount(s);
    if (n < 2)
        return;
    const Vec3f d = displaceDirection(displace, strands.roots.get()[s], s);
    const bool perPoint = displace.perPoint;
    // A distance constant along the strand is queried once here; a varying one is queried at each
    // point in the loop.
    const float a = perPoint ? 0.0f : displace.distance.atStrand(displace.input, s);
    Vec3f* p = strands.mutableStrandPoints(s);
    for (uint64_t k = 1; k < n; ++k) {
        const float ak = perPoint ? displace.distance.atPoint(displace.input, s, k) : a;
        p[k] += d * (displace.profile.at(k, n) * ak);
    }
}

} // namespace velloran
