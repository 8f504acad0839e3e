#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

struct DisplayGeometry;
struct InstancePlacement;
struct InstancePrototype;

// Placements considered per build; later ones are neither markers nor meshes.
inline constexpr uint64_t instancePlacementBudget = 200000;
// Triangles and vertices of all instance meshes of one build. The vertex budget keeps a
// prototype of few triangles and many points from growing the mesh without bound, and every
// vertex index within 32 bits.
inline constexpr uint64_t instanceTriangleBudget = 2000000;
inline constexpr uint64_t instanceVertexBudget = 3 * instanceTriangleBudget;

// Fills two geometries (their arrays replaced) from the first instancePlacementBudget
// placements, in placement order:
// a placement whose prototype (index into `prototypes`, one per prototype name, null where
// missing or unusable) has a triangle and still fits both budgets becomes its prototype
// transformed by the placement's axes and origin in `meshes` (flagged as a lit triangle
// surface); any other becomes a pyramid marker in `markers` (6 vertices, 12 line segments:
// apex at the tip of Y over a diamond base spanned by X and Z around the origin). Arrays are
// sized once, then filled in parallel.
void instanceMarkersAndMeshes(DisplayGeometry& markers, DisplayGeometry& meshes,
                              const std::vector<InstancePlacement>& placements,
                              const std::vector<const InstancePrototype*>& prototypes);

} // namespace velloran
