#pragma once

#include "mesh/MeshDistanceField.h"
#include "mesh/RestPoseCollision.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <memory>

namespace velloran {

class ScalpMesh;
struct CollisionProbe;

// A collision mesh with the fastest way to collide against it: the mesh's shared distance field
// when it is in its rest pose, else its rest-pose collision (or neither: exact queries). A
// collider without a mesh is empty.
class MeshCollider {
public:
    MeshCollider() = default;
    // Empty for a null mesh or one without triangles; the radius serves as the cell-size hint.
    MeshCollider(std::shared_ptr<const ScalpMesh> mesh, float radius, float depth, float reach,
                 const DistanceFieldOptions& options);

    // Moves p out of the mesh to `radius` above it when it lies below that and no deeper than
    // `depth`; true when p was moved. The hint is read and updated. An empty collider leaves p
    // untouched and returns false.
    bool pushOut(Vec3f& p, float radius, float depth, float reach, CollisionHint& hint,
                 CollisionProbe* probe = nullptr) const;
    // A hint seeded from a known surface location (for example a strand's root); the empty hint
    // without a rest-pose collision.
    CollisionHint nearestCorner(const StrandRoot& location, const Vec3f& p) const;

    std::shared_ptr<const ScalpMesh> mesh;
    std::shared_ptr<const MeshDistanceField> field;
    std::shared_ptr<const RestPoseCollision> restPose;
};

} // namespace velloran
