#pragma once

#include "operators/seedHash.h"
#include "strands/Vec3f.h"
#include "strands/detail/wholeToInt64.h"

#include <cstddef>
#include <cstdint>

namespace velloran::detail {

// The integer coordinates of a grid cell: floor of each coordinate over the cell size, in
// single precision.
struct GridCell {
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
};

inline GridCell gridCellOf(const Vec3f& position, float cellSize) {
    return {floorToInt64(position.x / cellSize), floorToInt64(position.y / cellSize),
            floorToInt64(position.z / cellSize)};
}

// Cells are told apart by this key alone.
inline uint64_t gridCellKey(const GridCell& cell, int64_t dx, int64_t dy, int64_t dz) {
    return seedHash(static_cast<uint64_t>(cell.x + dx), static_cast<uint64_t>(cell.y + dy),
                    static_cast<uint64_t>(cell.z + dz));
}

// Calls visit(key) for the 27 cells around `cell`: dx, then dy, then dz from -1 to 1 (dx
// outermost), until visit returns false. Returns false when visit stopped.
template <class Visit>
bool forEachNeighbourCell(const GridCell& cell, Visit&& visit) {
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz)
                if (!visit(gridCellKey(cell, dx, dy, dz)))
                    return false;
    return true;
}

// Cell keys are hashes already.
struct GridCellKeyHash {
    std::size_t operator()(uint64_t key) const { return static_cast<std::size_t>(key); }
};

// The cell edge the grids use: at least 1e-6 (a NaN request gives 1e-6 too).
inline float gridCellSize(float requested) { return requested > 1e-6f ? requested : 1e-6f; }

} // namespace velloran::detail
