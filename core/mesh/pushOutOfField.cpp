/*
 * Asks the distance field first and is done when it answers 0 (leave p) or 1 (apply its push). For
 * other answers, or without a field, it measures p against the closest point of the mesh.
 */
#include "mesh/pushOutOfField.h"

#include "mesh/CollisionProbe.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/pushRule.h"

#include <limits>

namespace velloran {

bool pushOutOfField(const ScalpMesh& mesh, const MeshDistanceField* field, Vec3f& p, float radius,
                    float depth, float reach, CollisionProbe* probe) {
    if (field != nullptr) {
        Vec3f push;
        const int32_t answer = field->resolve(p, radius, depth, reach, push, probe);
        if (answer == 0)
            return false;
        if (answer == 1) {
            p += push;
            return true;
        }
    }
    const SurfacePoint hit = mesh.closestPoint(p, reach);
    const bool found = hit.location.face >= 0;
    if (probe != nullptr) {
        // Both values stand only when nothing lies within reach; a hit overwrites them below.
        probe->clearance = found ? 0.0f : reach;
        probe->signedDistance = -std::numeric_limits<float>::infinity();
    }
    if (!found)
        return false;
    const Vec3f offset = p - hit.position;
    const float e = length(offset);
    const float f = dot(offset, hit.normal);
    if (probe != nullptr) {
        probe->signedDistance = f;
        probe->clearance = e;
    }
    if (detail::leftAlone(f, e, radius, depth, probe))
        return false;
    // f is the height along the normal, so p ends at height radius: with radius 0.5 and f -0.2 it
    // moves by 0.7.
    p += hit.normal * (radius - f);
    return true;
}

} // namespace velloran
