#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <memory>

namespace velloran {

class ScalpMesh;
class SubdivisionPlan;

// A mesh together with the cage and plan it was refined from, so that locations on a refined
// scalp can be read on the cage's rest pose. Holds the cage and plan, not the mesh, which must
// outlive it. Copies share the cage and plan.
struct SubdividedSurface {
    const ScalpMesh* mesh = nullptr;
    std::shared_ptr<const ScalpMesh> cage; // null unless plan is set
    std::shared_ptr<const SubdivisionPlan> plan;

    // Keeps the cage and plan when `mesh` is a refinement matching its recorded cage.
    explicit SubdividedSurface(const ScalpMesh* mesh);

    // The rest position (else the current one) of a location on `mesh`, read on the cage when
    // there is one; `fallback` for a location off the mesh or one that cannot be mapped.
    Vec3f positionAt(const StrandRoot& location, const Vec3f& fallback) const;
    // The rest position (else the current one) of a location on the cage, or on `mesh` when
    // there is no cage; `fallback` for a location off that mesh.
    Vec3f positionOnMesh(const StrandRoot& location, const Vec3f& fallback) const;
};

} // namespace velloran
