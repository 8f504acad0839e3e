#pragma once

#include "mesh/MeshCollider.h"
#include "simulation/GuideSolver.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;
struct SimInputs;
struct StepConstants;

// A collider whose mesh is animated within the step: substeps collide against the mesh
// interpolated between its previous and current frame, the last substep against `current`.
struct MovingCollider {
    std::size_t index = 0;
    std::shared_ptr<const ScalpMesh> previous;
    std::shared_ptr<const ScalpMesh> current;
    MeshCollider currentCollider;
};

// What guides collide against during one step. A collider without a mesh is absent.
struct StepColliders {
    MeshCollider scalp;
    MeshCollider restScalp;
    std::vector<MeshCollider> colliders;
    // One per collider, already converted for the substep.
    std::vector<float> frictionFactors;
    std::vector<MovingCollider> moving;

    bool empty() const { return !scalp.mesh && colliders.empty(); }
};

// The options every collider of a step is built with: the cell size chosen from the mesh.
DistanceFieldOptions stepColliderOptions();

// The scalp colliders (when collideScalp is on and the scalp has triangles) and one collider per
// usable input mesh with its friction factor: a collider's own friction capped at 1, or the
// step's friction for a negative or missing one. A mesh that only moved since the previous frame
// becomes a moving collider.
StepColliders buildStepColliders(const GuideSolver::Impl& state, const SimInputs& inputs,
                                 const StepConstants& step);

// Moves the animated colliders to fraction x1 of the step; at x1 >= 1 they become exactly the
// current frame's colliders. An interpolated mesh that yields an empty collider keeps the old one.
void moveColliders(StepColliders& colliders, const StepConstants& step, float x1);

} // namespace velloran
