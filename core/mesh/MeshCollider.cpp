/*
 * Chooses between a distance field and a rest-pose collision when constructed, then sends point
 * queries to whichever exists. Both may be missing or leave a point undecided, and pushOutOfField
 * then handles the point against the mesh itself.
 */
#include "mesh/MeshCollider.h"

#include "mesh/ScalpMesh.h"
#include "mesh/pushOutOfField.h"
#include "mesh/sharedDistanceField.h"

namespace velloran {

MeshCollider::MeshCollider(std::shared_ptr<const ScalpMesh> meshIn, float radius, float depth,
                           float reach, const DistanceFieldOptions& options) {
    // Returning here leaves mesh null, which is what pushOut tests for an empty collider.
    if (!meshIn || meshIn->triangles().empty())
        return;
    mesh = std::move(meshIn);
    field = meshDistanceField(mesh, radius, reach, options);
    // Built only when there is no field, so at most one of the two is set.
    if (!field)
        restPose = makeRestPoseCollision(mesh, radius, depth, reach, options);
}

bool MeshCollider::pushOut(Vec3f& p, float radius, float depth, float reach, CollisionHint& hint,
                           CollisionProbe* probe) const {
    if (!mesh)
        return false;
    if (restPose) {
        Vec3f push;
        const int32_t answer = restPose->resolve(p, radius, depth, reach, push, hint, probe);
        if (answer == 0)
            return false;
        if (answer == 1) {
            p += push;
            return true;
        }
        // Any answer other than 0 or 1 is undecided. The field is null whenever restPose is set,
        // hence the nullptr.
        return pushOutOfField(*mesh, nullptr, p, radius, depth, reach, probe);
    }
    return pushOutOfField(*mesh, field.get(), p, radius, depth, reach, probe);
}

CollisionHint MeshCollider::nearestCorner(const StrandRoot& location, const Vec3f& p) const {
    if (!restPose)
        return {};
    return restPose->nearestCorner(location, p);
}

} // namespace velloran
