#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velloran {

struct PlumeFeather;
struct PlumeSettings;

// Feathers by the cell of their roots; cells are cellSize wide, so feathers that can touch
// have roots in neighbouring cells.
struct RootGrid {
    float cellSize = 1.0f;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
};

// The grid's key of the cell (ix, iy, iz).
uint64_t cellKey(int64_t ix, int64_t iy, int64_t iz);

// Every feather (active or not) in its root's cell, in index order.
RootGrid buildRootGrid(const std::vector<PlumeFeather>& feathers, float cellSize);

// Per feather: its active neighbours near enough to touch, and those of them it lies above
// and overlaps; both ascending.
struct FeatherNeighbours {
    std::vector<std::vector<uint32_t>> neighbours;
    std::vector<std::vector<uint32_t>> under;
};

FeatherNeighbours findUnder(const std::vector<PlumeFeather>& feathers, const RootGrid& grid,
                            const PlumeSettings& settings);

} // namespace velloran
