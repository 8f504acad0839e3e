#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class MeshCollider;
class StrandSet;
struct FeatherHeightGrid;
struct PlumeFeather;
struct PlumeSettings;

// What the solve of one level reads and writes. Each feather writes only its own record, grid
// and output points; it reads the grids of the feathers under it, which lie on lower levels.
struct PlumeSolve {
    std::vector<PlumeFeather>& feathers;
    const StrandSet& input;
    const std::vector<std::vector<uint32_t>>& under;
    std::vector<FeatherHeightGrid>& heightGrids;
    const std::vector<MeshCollider>& colliders;
    const PlumeSettings& settings;
    // Writable points of `output`, a copy of the input.
    Vec3f* outputPoints;
    const StrandSet& output;
};

// Turns feather i up about its root, pass by pass, until it clears the grids under it and the
// colliders; writes its turned points and its own height grid.
void solveFeather(const PlumeSolve& solve, std::size_t i);

// solveFeather level after level, the feathers of a level in parallel.
void solveLevels(const PlumeSolve& solve, const std::vector<std::vector<uint32_t>>& levels);

} // namespace velloran
