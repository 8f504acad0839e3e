#include "simulation/StepColliders.h"

#include "mesh/ScalpMesh.h"
#include "simulation/StepConstants.h"
#include "strands/parallelFor.h"

namespace velloran {

DistanceFieldOptions stepColliderOptions() { return DistanceFieldOptions{0.0f, 4}; }

namespace {

std::vector<Vec3f> lerpPoints(const ScalpMesh& previous, const ScalpMesh& current, float x1) {
    const std::vector<Vec3f>& a = previous.points();
    const std::vector<Vec3f>& b = current.points();
    std::vector<Vec3f> points(b.size());
    parallelFor(
        0, points.size(), [&](std::size_t v) { points[v] = a[v] + (b[v] - a[v]) * x1; }, 8192);
    return points;
}

} // namespace

void moveColliders(StepColliders& colliders, const StepConstants& step, float x1) {
    for (const MovingCollider& moving : colliders.moving) {
        MeshCollider& target = colliders.colliders[moving.index];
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
