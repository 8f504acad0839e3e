/*
 * Reflects points and directions through a scalp's mirror table or across an axis plane; a held
 * table rules out the plane, even when no scalp is set and the input comes back unchanged.
 */
#include "mesh/Symmetry.h"

#include "mesh/ScalpMesh.h"
#include "mesh/ScalpMirror.h"

namespace velloran {

namespace {

float& component(Vec3f& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

bool isPlaneAxis(int32_t axis) { return axis >= 0 && axis <= 2; }

} // namespace

bool Symmetry::isActive() const { return hasMirror() || isPlaneAxis(axis); }

Vec3f Symmetry::mirrorPoint(const Vec3f& p) const {
    if (mirror && scalp)
        return mirror->mirrorPoint(*scalp, p);
    Vec3f out = p;
    // With center 1, a coordinate of 3 becomes 2 - 3 = -1.
    if (!mirror && isPlaneAxis(axis))
        component(out, axis) = 2.0f * center - component(out, axis);
    return out;
}

Vec3f Symmetry::mirrorDirection(const Vec3f& p, const Vec3f& d) const {
    if (mirror && scalp)
        return mirror->mirrorDirection(*scalp, p, d);
    Vec3f out = d;
    // A direction has no position, so center plays no part.
    if (!mirror && isPlaneAxis(axis))
        component(out, axis) = -component(out, axis);
    return out;
}

Symmetry makeSymmetry(int32_t axis, float center, bool topology, const ScalpMesh* scalp) {
    Symmetry symmetry;
    symmetry.scalp = scalp;
    if (!topology) {
        symmetry.axis = axis;
        symmetry.center = center;
    } else if (scalp && !scalp->triangles().empty()) {
        // Without a triangle neither axis nor mirror is set, leaving the symmetry inactive.
        symmetry.mirror = ScalpMirror::of(*scalp);
    }
    return symmetry;
}

} // namespace velloran
