#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;
class MeshDistanceField;
class RestPoseCollision;

// One mesh a Collide evaluation keeps strands out of, with what measures it: its distance
// field, else its rest-pose collision, else neither (exact closest points only).
struct CollideSurface {
    std::shared_ptr<const ScalpMesh> mesh;
    // Only the collider port's mesh is eased by softness and sets off the rigid carry.
    bool fromColliderPort = false;
    std::shared_ptr<const MeshDistanceField> field;
    std::shared_ptr<const RestPoseCollision> restPose;
    // How far the field's answers may be off: its cell diagonal, twice; 0 without a field.
    float margin = 0.0f;
};

// The parameters of one Collide evaluation with the two distances derived from them.
struct CollideSettings {
    float offset = 0.05f;
    float maxDepth = 3.0f;
    float softness = 0.0f;
    float smoothing = 0.0f;
    int32_t iterations = 2;
    float pushBand = 0.05f; // offset + softness
    float reach = 0.0f;     // no surface query looks farther
};

// The settings with pushBand and reach filled in.
CollideSettings collideSettings(float offset, float maxDepth, float softness, float smoothing,
                                int32_t iterations);

// The margin of a surface: its field's cell size times 2 * sqrt(3), 0 without a field.
float collideMargin(const CollideSurface& surface);

} // namespace velloran
