/*
 * Reads rest positions for locations on a scalp, going through the plan's `baseLocation` to the
 * cage when the constructor found a matching plan, and straight from the mesh otherwise.
 */
#include "mesh/SubdividedSurface.h"

#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"
#include "mesh/subdivideScalp.h"

namespace velloran {

namespace {

bool onMesh(const ScalpMesh* mesh, const StrandRoot& location) {
    return mesh && location.face >= 0 &&
           static_cast<std::size_t>(location.face) < mesh->triangles().size();
}

} // namespace

SubdividedSurface::SubdividedSurface(const ScalpMesh* mesh) : mesh(mesh) {
    if (!mesh || mesh->refinedLevel() == 0 || !mesh->cage())
        return;
    if (std::shared_ptr<const SubdivisionPlan> found = subdivisionPlanFor(*mesh->cage(), *mesh)) {
        // Set together with the plan, since `positionOnMesh` picks its mesh by the cage and
        // `positionAt` its route by the plan.
        cage = mesh->cage();
        plan = std::move(found);
    }
}

Vec3f SubdividedSurface::positionOnMesh(const StrandRoot& location, const Vec3f& fallback) const {
    const ScalpMesh* on = cage ? cage.get() : mesh;
    if (!onMesh(on, location))
        return fallback;
    return on->restPositionAt(location, on->positionAt(location));
}

Vec3f SubdividedSurface::positionAt(const StrandRoot& location, const Vec3f& fallback) const {
    if (!onMesh(mesh, location))
        return fallback;
    // An unmappable location comes back with face -1, which `onMesh` refuses, so it ends in the
    // fallback.
    if (plan)
        return positionOnMesh(plan->baseLocation(location), fallback);
    return mesh->restPositionAt(location, fallback);
}

} // namespace velloran
