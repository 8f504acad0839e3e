/*
 * Turns instance placements into drawable geometry in two passes. A serial pass walks the
 * placements in order, chooses mesh or marker for each and records in a slot where its vertices
 * and indices start; the running totals then size the arrays. A parallel pass lets each placement
 * fill its own slot's range, so tasks share no output element and need no locking. The slot's
 * prototype pointer carries the choice from the first pass to the second.
 */
#include "display/instanceMarkersAndMeshes.h"

#include "display/DisplayGeometry.h"
#include "display/detail/putVec.h"
#include "display/detail/sizeSideBySide.h"
#include "mesh/InstancePlacement.h"
#include "strands/InstanceSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>

namespace velloran {

namespace {

constexpr std::size_t placementsPerTask = 64;
constexpr uint64_t markerVertices = 6;
// right 0, left 1, apex 2, base 3, front 4, back 5: spokes from the apex, from the base, then
// the diamond round the base.
constexpr std::array<uint32_t, 24> markerSegments{2, 0, 2, 4, 2, 1, 2, 5, 3, 0, 3, 4,
                                                  3, 1, 3, 5, 0, 4, 4, 1, 1, 5, 5, 0};

// Where a placement's output starts; a mesh when `prototype` is set.
struct PlacementSlot {
    const InstancePrototype* prototype = nullptr;
    // Counted in vertices, so the float arrays are addressed at three times this value.
    uint64_t vertex = 0; // first mesh vertex, or first marker vertex
    uint64_t index = 0;  // first mesh index, or first marker index
};

// The axis divided by its squared length, so that normals transform by the inverse
// transpose; a degenerate axis unchanged.
Vec3f inverseAxis(const Vec3f& axis) {
    // For perpendicular axes this gives the inverse transpose: an axis of length 2 comes out with
    // length 0.5. The threshold keeps the division away from zero.
    const float squared = lengthSquared(axis);
    return squared > 1e-30f ? axis / squared : axis;
}

void putMesh(DisplayGeometry& meshes, const InstancePlacement& p, const InstancePrototype& proto,
             const PlacementSlot& slot) {
    const Vec3f x = inverseAxis(p.xAxis);
    const Vec3f y = inverseAxis(p.yAxis);
    const Vec3f z = inverseAxis(p.zAxis);
    float* position = meshes.positions.data() + 3 * slot.vertex;
    float* normal = meshes.normals.data() + 3 * slot.vertex;
    for (std::size_t k = 0; k < proto.positions.size(); ++k) {
        const Vec3f& q = proto.positions[k];
        detail::putVec(position + 3 * k,
                       p.position + p.xAxis * q.x + p.yAxis * q.y + p.zAxis * q.z);
        // Read with the position's index, so a prototype needs at least as many normals as
        // positions.
        const Vec3f& m = proto.normals[k];
        const Vec3f n = x * m.x + y * m.y + z * m.z;
        // Scaled axes change the length, so the sum is normalised again; one that cancels out
        // falls back to +Y instead of dividing by nearly zero.
        const float len = length(n);
        detail::putVec(normal + 3 * k, len > 1e-12f ? n / len : Vec3f{0.0f, 1.0f, 0.0f});
    }
    const auto offset = static_cast<uint32_t>(slot.vertex);
    uint32_t* index = meshes.indices.data() + slot.index;
    // Whole triangles only: a stray index would shift every later instance's triangles.
    const std::size_t count = proto.indices.size() / 3 * 3;
    for (std::size_t k = 0; k < count; ++k)
        index[k] = proto.indices[k] + offset;
}

void putMarker(DisplayGeometry& markers, const InstancePlacement& p, const PlacementSlot& slot) {
    const Vec3f& t = p.position;
    // The order must match the corner numbers used in markerSegments. Y counts in full, X and Z by
    // half to either side.
    const std::array<Vec3f, markerVertices> corners{t + p.xAxis * 0.5f, t - p.xAxis * 0.5f,
                                                    t + p.yAxis,        t,
                                                    t + p.zAxis * 0.5f, t - p.zAxis * 0.5f};
    float* position = markers.positions.data() + 3 * slot.vertex;
    for (std::size_t k = 0; k < markerVertices; ++k)
        detail::putVec(position + 3 * k, corners[k]);
    const auto first = static_cast<uint32_t>(slot.vertex);
    uint32_t* index = markers.indices.data() + slot.index;
    for (std::size_t k = 0; k < markerSegments.size(); ++k)
        index[k] = markerSegments[k] + first;
}

} // namespace

void instanceMarkersAndMeshes(DisplayGeometry& markers, DisplayGeometry& meshes,
                              const std::vector<InstancePlacement>& placements,
                              const std::vector<const InstancePrototype*>& prototypes) {
    meshes.triangles = true;
    meshes.surface = true;
    const std::size_t n =
        std::min<std::size_t>(placements.size(), static_cast<std::size_t>(instancePlacementBudget));
    std::vector<PlacementSlot> slots(n);
    uint64_t meshVertices = 0, meshIndices = 0, markerCount = 0, triangles = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A negative index would wrap to a huge unsigned value, so the one comparison rejects both
        // ends of the range.
        const auto which = static_cast<uint32_t>(placements[i].prototype);
        const InstancePrototype* proto = which < prototypes.size() ? prototypes[which] : nullptr;
        const uint64_t own = proto ? proto->indices.size() / 3 : 0;
        PlacementSlot& slot = slots[i];
        // Both budgets are tested before anything is added, and a misfit does not end the pass:
        // with 1999990 triangles used, a prototype of 12 becomes a marker, while a later one of 10
        // can still fit exactly.
        if (own > 0 && triangles + own <= instanceTriangleBudget &&
            meshVertices + proto->positions.size() <= instanceVertexBudget) {
            slot = {proto, meshVertices, meshIndices};
            triangles += own;
            meshVertices += proto->positions.size();
            meshIndices += 3 * own;
        } else {
            // Markers are numbered apart from meshes: the fourth one (markerCount 3) starts at
            // vertex 18 and index 72.
            slot = {nullptr, markerVertices * markerCount, markerSegments.size() * markerCount};
            ++markerCount;
        }
    }
    // Must come before the parallel pass, which writes through raw pointers into these arrays.
    detail::sizeSideBySide({{&meshes.positions, nullptr, 3 * meshVertices},
                            {&meshes.normals, nullptr, 3 * meshVertices},
                            {nullptr, &meshes.indices, meshIndices},
                            {&markers.positions, nullptr, 3 * markerVertices * markerCount},
                            {nullptr, &markers.indices, markerSegments.size() * markerCount}});
    parallelFor(
        0, n,
        [&](std::size_t i) {
            const PlacementSlot& slot = slots[i];
            if (slot.prototype)
                putMesh(meshes, placements[i], *slot.prototype, slot);
            else
                putMarker(markers, placements[i], slot);
        },
        placementsPerTask);
}

} // namespace velloran
