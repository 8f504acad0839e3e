#pragma once

#include "simulation/GuideSolver.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

struct StepConstants;

// The step's uniform grid of repulsion cells: per occupied cell, the non-root points in it in
// point order. Reused from substep to substep.
struct RepulsionGrid {
    struct Cell {
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;
        uint32_t start = 0;
        uint32_t count = 0;
    };
    std::vector<Cell> cells;
    // Open addressing: a cell number per slot, -1 when free; a power of two in size.
    std::vector<int32_t> slots;
    std::vector<uint32_t> points;
    // The cell number of every point, -1 for roots.
    std::vector<int32_t> pointCell;
};

// Pushes points of different guides apart to the repulsion radius. Skipped for a repulsion or
// radius not above 0, and for a substep with a NaN coordinate or a cell beyond 2^62.
void repel(GuideSolver::Impl& state, const StepConstants& step, RepulsionGrid& grid,
           std::vector<Vec3f>& displacements);

} // namespace velloran
