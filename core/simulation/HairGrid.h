#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

struct FloorCell;

// One point sample of hair: where it lies, the amount a splat spreads (hair volume, or a
// charge) and the strand's width there.
struct HairSample {
    Vec3f position;
    float volume = 0.0f;
    float width = 0.0f;
};

// A sparse grid of cells in blocks of 4 x 4 x 4; only active blocks hold cells. Cell (x, y, z)
// counts from the grid's first cell; its lattice point is (origin + cell) * cellSize.
struct HairGrid {
    double cellSize = 0.0;
    std::array<int64_t, 3> origin{};
    std::array<int64_t, 3> dims{};
    std::array<int64_t, 3> blockDims{};
    // Per block of the box, in linear block order: its number among the active blocks, or -1.
    std::vector<int32_t> blockIndex;
    // Block coordinates of the active blocks, in increasing linear block order.
    std::vector<std::array<int32_t, 3>> blocks;

    // The active cell index, -1 outside dims or in an inactive block.
    int64_t cellIndex(int64_t x, int64_t y, int64_t z) const;
    uint64_t cellCount() const { return blocks.size() * 64; }
    // The linear block index of a cell inside dims (not checked).
    int64_t blockOf(int64_t x, int64_t y, int64_t z) const {
        return (x >> 2) + ((z >> 2) * blockDims[1] + (y >> 2)) * blockDims[0];
    }
    std::array<int64_t, 3> cellCoords(int64_t cell) const;
    Vec3f cellPosition(int64_t x, int64_t y, int64_t z) const;
    // The cell holding a point and the point's place in it (each 0 to 1). Coordinates are
    // clamped to +-2^62 and a NaN lands at -2^62, so a stray point lands outside the grid.
    void locate(const Vec3f& point, std::array<int64_t, 3>& cell,
                std::array<double, 3>& fraction) const;
    // Whether the floor's signed distance interpolated at the point is below the threshold, or
    // the point's stencil leaves the active blocks. A cell without floor data counts as
    // missingCells cells above the floor.
    bool belowFloor(const std::vector<FloorCell>& floorCells, double missingCells, float threshold,
                    const Vec3f& point) const;
};

// A splat's 64-bit fixed-point sums: a weight w adds the integer nearest w * 2^32 / h^3, so
// 2^32 is a cell full of hair. momentCount moments per cell follow in cell order.
struct HairSplat {
    std::vector<int64_t> values;
    std::vector<int64_t> moments;
    int32_t momentCount = 0;
};

// The most blocks a grid's box may hold.
constexpr int64_t maxHairGridBlocks = 8388608;

// Lays the grid around the samples with pad cells on every side and dilation rings of blocks
// around the touched ones, doubling grid.cellSize (set by the caller) until the box holds at
// most maxHairGridBlocks blocks and every cell coordinate lies within +-2^62. False for no
// samples or bounds that are not finite.
bool layHairGrid(const std::vector<HairSample>& samples, int64_t pad, int32_t dilation,
                 HairGrid& grid);

// Spreads every sample's volume over its eight corner cells, with momentCount (clamped to 0 to
// 11) moments on its base cell. The sums do not depend on the thread count.
HairSplat splatSamples(const HairGrid& grid, const std::vector<HairSample>& samples,
                       int32_t momentCount);

} // namespace velloran
