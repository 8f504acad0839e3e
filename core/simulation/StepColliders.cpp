/*
 * Turns the scalp and collider meshes of a step into MeshColliders, then repositions the animated
 * ones for its substeps. buildStepColliders comes first and compares each input mesh with its
 * counterpart from the previous frame; one that moved also gets an entry in moving, with both
 * meshes and the finished collider. moveColliders later overwrites colliders in place through the
 * stored index, so that list must keep its order in between.
 */
#include "simulation/StepColliders.h"

#include "mesh/ScalpMesh.h"
#include "simulation/SimCache.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/solverFormulas.h"
#include "strands/parallelFor.h"

namespace velloran {

DistanceFieldOptions stepColliderOptions() { return DistanceFieldOptions{0.0f, 4}; }

namespace {

// Reads previous at every index of current, so it relies on the equal point counts movedSince
// checks. A coordinate going from 2 to 6 is 3 at x1 = 0.25.
std::vector<Vec3f> lerpPoints(const ScalpMesh& previous, const ScalpMesh& current, float x1) {
    const std::vector<Vec3f>& a = previous.points();
    const std::vector<Vec3f>& b = current.points();
    std::vector<Vec3f> points(b.size());
    parallelFor(
        0, points.size(), [&](std::size_t v) { points[v] = a[v] + (b[v] - a[v]) * x1; }, 8192);
    return points;
}

MeshCollider colliderOf(std::shared_ptr<const ScalpMesh> mesh, const StepConstants& step) {
    return MeshCollider(std::move(mesh), step.collisionOffset, step.collisionReach,
                        step.collisionBand, stepColliderOptions());
}

// The same mesh animated: same topology, some point elsewhere.
bool movedSince(const std::shared_ptr<const ScalpMesh>& previous,
                const std::shared_ptr<const ScalpMesh>& current) {
    // The point by point comparison comes last, so it runs only for distinct meshes of the same
    // topology. Without a previous mesh the collider counts as still.
    return previous && current && previous != current &&
           previous->points().size() == current->points().size() &&
           previous->sameTopology(*current) && previous->points() != current->points();
}

// Deformed meshes collide through their rest pose, so the current frame becomes one.
std::shared_ptr<const ScalpMesh> posedOnItsPoints(const ScalpMesh& mesh) {
    auto posed = std::make_shared<ScalpMesh>(mesh);
    posed->setRestPoints(mesh.points());
    return posed;
}

} // namespace

StepColliders buildStepColliders(const GuideSolver::Impl& state, const SimInputs& inputs,
                                 const StepConstants& step) {
    StepColliders result;
    if (state.settings.collideScalp && inputs.scalp && !inputs.scalp->triangles().empty()) {
        if (state.restScalp)
            result.restScalp = colliderOf(state.restScalp, step);
        result.scalp = colliderOf(inputs.scalp, step);
    }
    for (std::size_t i = 0; i < inputs.colliders.size(); ++i) {
        std::shared_ptr<const ScalpMesh> mesh = inputs.colliders[i];
        const std::shared_ptr<const ScalpMesh> previous =
            i < state.previousColliders.size() ? state.previousColliders[i] : nullptr;
        const bool moving = movedSince(previous, mesh);
        // Must happen before colliderOf, so that the collider and the moving entry's current mesh
        // share the same rest pose.
        if (moving && mesh->restPoints().empty())
            mesh = posedOnItsPoints(*mesh);
        MeshCollider collider = colliderOf(mesh, step);
        if (!collider.mesh)
            continue;
        // The size before the push is this collider's index. It can differ from i: if input 0
        // yields no collider, input 1 gets index 0 but still takes its friction from
        // colliderFriction[1].
        if (moving)
            result.moving.push_back({result.colliders.size(), previous, mesh, collider});
        result.colliders.push_back(std::move(collider));
        const float friction =
            i < inputs.colliderFriction.size() ? inputs.colliderFriction[i] : -1.0f;
        result.frictionFactors.push_back(
            friction >= 0.0f ? stepFactor(std::min(friction, 1.0f), step.dt, kReferenceStep)
                             : step.frictionFactor);
    }
    return result;
}

void moveColliders(StepColliders& colliders, const StepConstants& step, float x1) {
    for (const MovingCollider& moving : colliders.moving) {
        MeshCollider& target = colliders.colliders[moving.index];
        // Copies the collider built for the current frame, which saves a rebuild and avoids the
        // rounding of an interpolation at 1.
        if (x1 >= 1.0f) {
            target = moving.currentCollider;
            continue;
        }
        auto mesh = std::make_shared<const ScalpMesh>(
            moving.current->withPoints(lerpPoints(*moving.previous, *moving.current, x1)));
        MeshCollider collider(std::move(mesh), step.collisionOffset, step.collisionReach,
                              step.collisionBand, stepColliderOptions());
        if (collider.mesh)
            target = std::move(collider);
    }
}

} // namespace velloran
