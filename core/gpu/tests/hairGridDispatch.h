#pragma once

#include "gpu/LookBindings.h"
#include "gpu/LookBlock.h"
#include "gpu/LookNode.h"
#include "gpu/LookSlots.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace velloran {
struct HairGridLayout;
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {
class LookEngine;
struct HairGridInputs;
} // namespace velloran::gpu

namespace velloran::gpu::test {

// The block lattice reserved for a node's grid (gridX, gridY, gridZ), its active blocks and
// where the floor's words start in node buffer 4 (-1 without a floor).
struct HairGridReserve {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t active = 0;
    int32_t split = -1;

    uint64_t cells() const { return uint64_t{x} * y * z; }
};

// The reserve the preparation makes for the layout: d' + d' / 2 (rounded up) + 4 blocks per axis
// of the CPU's block counts d (d' = max(1, d)), so 6 for one block; 2 x the CPU's active blocks
// + 256 of them, at most all.
HairGridReserve hairGridReserve(const HairGridLayout& layout);

// One command of a node's sequence: `repeat` > 0 dispatches that many times over blocks
// `block` and `block + 1` in turn.
struct GridCommand {
    int kernel = 0;
    uint64_t block = 0;
    LookBindings bindings;
    uint64_t groups = 0;
    uint64_t repeat = 0;
};

// A SelfCollide or Static node recorded as the engine's run records it, as planned node 0.
struct HairGridSequence {
    std::vector<gpu::LookBlock> blocks;
    std::vector<GridCommand> commands;
    HairGridReserve reserve;
    int result = slot::scratch0;
};

// Prepares planned node 0 (kind 12 or 13) on the strands and records its grid passes: the
// strands uploaded when they are not the engine's already, the strand data, the node's ramp
// (with its per-point table for a common point count), no mapped values, node buffers 0 (the
// segments) and 4 (the distance-field tables, then the floor) and the reserved ones, the grid
// block and the commands of each pass, the result written to scratch slot 5. `reserve`
// replaces the one of the layout.
HairGridSequence prepareHairGrid(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                                 const ScalpMesh* scalp, const LookNode& node,
                                 const HairGridInputs& inputs,
                                 const HairGridReserve* reserve = nullptr);

// Uploads the sequence's blocks and dispatches its commands [begin, end).
void executeHairGrid(LookEngine& engine, const HairGridSequence& sequence, std::size_t begin = 0,
                     std::size_t end = std::numeric_limits<std::size_t>::max());

// The index of the first command of the kernel at or after `from`.
std::size_t commandOf(const HairGridSequence& sequence, int kernel, std::size_t from = 0);

// What the node's buffers hold.
struct HairGridResult {
    std::vector<Vec3f> points;
    std::vector<uint32_t> gridWords; // node buffer 1
    std::vector<uint32_t> sums;      // node buffer 2
    std::vector<uint32_t> records;   // node buffer 3, 12 words a node
    std::vector<uint32_t> equations; // node buffer 5, 8 words an equation
    std::vector<uint32_t> moves;     // node buffer 6, 3 words a point

    // Active blocks (at most the reserve's) and lattice coordinates (with the origin) of node
    // n, decoded through the active list.
    uint32_t activeBlocks(const HairGridReserve& reserve) const;
    std::array<int32_t, 3> lattice(const HairGridReserve& reserve, uint32_t n) const;
};

HairGridResult readHairGrid(LookEngine& engine, const HairGridSequence& sequence);

// prepareHairGrid, executeHairGrid of everything and readHairGrid.
HairGridResult dispatchHairGrid(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                                const ScalpMesh* scalp, const LookNode& node,
                                const HairGridInputs& inputs,
                                const HairGridReserve* reserve = nullptr);

} // namespace velloran::gpu::test
