#pragma once

#include "simulation/HairFloor.h"
#include "simulation/HairGrid.h"
#include "strands/StrandRoot.h"

#include <cstdint>
#include <vector>

namespace velloran {

// Where a pushed strand meets the scalp: the floor collider, its grid's floor cells and the
// height under which a point counts as below the floor.
struct StrandFloor {
    const FloorCollider& collider;
    const HairGrid& grid;
    const std::vector<FloorCell>& cells;
    float threshold;
};

// Adds moves[k] to points k = first .. n - 1 in order, restoring every segment to its length in
// `rest` (the node's input points) and pushing points below the floor back out of the scalp.
void applyStrandMoves(Vec3f* points, const Vec3f* rest, uint64_t n, uint64_t first,
                      const Vec3f* moves, const StrandRoot& root, const StrandFloor& floor);

} // namespace velloran
