#pragma once

#include "mesh/MeshCollider.h"
#include "simulation/HairGrid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;
struct CollisionHint;

// The scalp as seen from one grid cell's lattice point; all zero when no scalp point lies
// within the band.
struct FloorCell {
    // Signed distance along the scalp normal at the closest point, positive on its side.
    float distance = 0.0f;
    Vec3f normal;
    bool valid = false;
};

// Whether the cell's lattice point lies under the scalp; false without floor records.
inline bool insideScalp(const std::vector<FloorCell>& floor, int64_t cell) {
    return !floor.empty() && floor[static_cast<std::size_t>(cell)].valid &&
           floor[static_cast<std::size_t>(cell)].distance < 0.0f;
}

// Pushes points back out of the scalp, keeping a small offset. Empty (all zero) without a
// scalp.
struct FloorCollider {
    MeshCollider collider;
    float near = 0.0f;
    float far = 0.0f;
    float reach = 0.0f;
    float lateralLimit = 0.0f;

    // True when the point moved; never call on an empty collider.
    bool pushOut(Vec3f& point, CollisionHint& hint) const;
};

// One record per cell of the grid, within band cells of the scalp; empty without a scalp or
// with a scalpDiagonal not above 0.
std::vector<FloorCell> sampleFloor(const HairGrid& grid, const ScalpMesh* scalp,
                                   double scalpDiagonal, double band);

// The floor collider sized from the scalp's diagonal: a distance field of cells the power of two
// nearest diagonal / 256 when the scalp is in its rest pose.
FloorCollider makeFloorCollider(std::shared_ptr<const ScalpMesh> scalp, float scalpDiagonal);

} // namespace velloran
