/*
 * Records the dispatches that push strands by a potential solved on a sparse grid around them.
 * Each pass clears and rebuilds the grid from the current points, compacts the marked cells into
 * active blocks, splats the strands into them, solves, then pushes and walks the points. Data
 * passes between the kernels through the node's numbered buffers, so the order of the dispatches
 * is part of the algorithm. All of them share one constant block, with a pass number changed where
 * a kernel needs it.
 */
#include "gpu/detail/hairGridSequence.h"

#include "gpu/HairGridInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/LookSlots.h"
#include "gpu/detail/RunRecording.h"
#include "gpu/detail/ceilDiv.h"
#include "simulation/HairGridGpuInputs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace velloran::gpu::detail {

namespace {

constexpr uint64_t staticSweeps = 128;
constexpr uint64_t selfCollideSweeps = 96;
constexpr uint32_t staticWordsPerNode = 10;
constexpr uint32_t selfCollideWordsPerNode = 24;

// Narrows to float first and then takes the bits, so products computed in double are rounded once.
uint32_t bitsOf(double v) { return std::bit_cast<uint32_t>(static_cast<float>(v)); }

// The node block with the grid's words: its cell size m and the layout's values, converted
// from double to float last.
LookBlock gridBlock(const LookBlock& node, const HairGridLayout& h, const NodeUploads& up,
                    const std::array<uint32_t, 4>& flags2, bool isStatic, float amount) {
    const double m = h.cellSize;
    LookBlock block = node;
    block.value[1] = static_cast<float>(m);
    block.value[2] = static_cast<float>(m / 2.0);
    block.value[3] = h.floorLateralLimit;
    // Bit 1 marks Static, bit 2 varying widths and bit 4 floor band cells. The width bit is left
    // clear for Static, so a SelfCollide with both varying widths and band cells gives 6.
    block.flag[0] =
        (isStatic ? 1u : 0u) + (!isStatic && h.widthsVary ? 2u : 0u) + (h.floorBandCells ? 4u : 0u);
    block.flag[1] = static_cast<uint32_t>(h.segments.size() / 2);
    block.flag[2] = static_cast<uint32_t>(h.pad);
    block.flag[3] = 0;
    std::array<uint32_t, 16>& seeds = block.octaveSeeds;
    seeds = {};
    seeds[0] = isStatic ? 0u : flags2[0];
    seeds[1] = isStatic ? 0u : flags2[1];
    seeds[2] = std::bit_cast<uint32_t>(isStatic ? 1.8f : 1.7f);
    seeds[3] = static_cast<uint32_t>(up.gridSplit);
    seeds[4] = std::bit_cast<uint32_t>(h.floorNear);
    seeds[5] = std::bit_cast<uint32_t>(h.floorFar);
    seeds[6] = std::bit_cast<uint32_t>(h.floorReach);
    // The diameter of a circle whose area is the strand's cross-section: an area of pi gives 2.
    seeds[7] = bitsOf(std::sqrt(4.0 * h.strandSection / std::numbers::pi));
    seeds[8] = bitsOf(0.5 / m);
    seeds[9] = bitsOf(m * m);
    seeds[10] = bitsOf(4.0 * m * m);
    seeds[11] = bitsOf(m * h.floorBand);
    seeds[12] = isStatic ? staticWordsPerNode : selfCollideWordsPerNode;
    // The first word is 2^32 divided by the cell's volume, so a cell size of 2 gives 536870912.
    block.value2 = {static_cast<float>(4294967296.0 / (m * m * m)),
                    static_cast<float>(isStatic ? h.charge : h.strandSection),
                    static_cast<float>(h.strandWeight), amount};
    block.flag2 = {up.gridX, up.gridY, up.gridZ, up.gridActive};
    return block;
}

// Works on a copy, so the shared grid block keeps pass 0 for the dispatches that take it directly.
LookBlock withPass(const LookBlock& block, uint32_t pass) {
    LookBlock b = block;
    b.flag[3] = pass;
    return b;
}

} // namespace

void addHairGridCommands(LookEngine& engine, RunRecording& run, const NodeStep& step) {
    const HairGridInputs* inputs = step.inputs ? step.inputs->hairGrid.get() : nullptr;
    if (!inputs || !inputs->layout)
        throw std::runtime_error("GPU preview: the hair grid's layout missing");
    const HairGridLayout& h = *inputs->layout;
    const bool isStatic = step.node->kind == kindNumber(LookKind::Static);
    const NodeUploads& up = engine.nodeUploads[step.index];
    const int node = static_cast<int>(step.index);
    const auto buffer = [node](int k) { return slot::nodeBuffer(node, k); };

    // The first factor is widened so that the product is taken in 64 bits; a grid of 2048 cells a
    // side would overflow 32.
    const uint64_t cells = uint64_t{up.gridX} * up.gridY * up.gridZ;
    const uint64_t active = up.gridActive;
    // Covers the cells plus 32 further words, which are the 128 extra bytes reserved in buffer 1
    // below. 1000 cells give 17 groups of 64.
    const uint64_t cellGroups = ceilDiv(cells + 32, 64);
    // At least one group runs even when the layout has no segments.
    const uint64_t segmentGroups = std::max<uint64_t>(1, ceilDiv(h.segments.size() / 2, 64));
    const uint64_t strandGroups = ceilDiv(engine.strandCount, 64);
    const uint32_t wordsPerNode = isStatic ? staticWordsPerNode : selfCollideWordsPerNode;
    engine.reserveBuffer(buffer(1), (cells + active) * 4 + 128);
    engine.reserveBuffer(buffer(6), 12 * engine.pointCount);
    engine.reserveBuffer(buffer(5), 2048 * active);
    // The size depends on the kind: ten active blocks need 25600 bytes for Static and 61440 for
    // SelfCollide. The words per node reserved here are the same number the kernels receive in
    // seeds[12], so the two must change together.
    engine.reserveBuffer(buffer(2), 256 * active * wordsPerNode);
    engine.reserveBuffer(buffer(3), 3072 * active);
    // The node's value[1] and flag2 words are passed separately because gridBlock overwrites both
    // in its copy, with the cell size and the grid's dimensions.
    const LookBlock grid =
        gridBlock(step.block, h, up, step.node->flags2, isStatic, step.node->values[1]);
    // Widths made earlier in this run take precedence over the uploaded ones.
    const int32_t widths = run.madeWidths ? slot::madeWidths : slot::widths;
    const auto bind = [](int32_t in, int32_t out, int32_t out2, int32_t aux0, int32_t aux1,
                         int32_t aux2) {
        LookBindings b;
        b.in = in;
        b.out = out;
        b.out2 = out2;
        b.aux0 = aux0;
        b.aux1 = aux1;
        b.aux2 = aux2;
        return b;
    };
    const auto add = [&](int32_t kernel, const LookBindings& b, uint64_t groups,
                         const LookBlock& block) {
        run.dispatch(kernel, b, groups, timing::none, block);
    };

    run.gridNodes.push_back(step.index);
    const int passes = isStatic ? 1 : 3;
    for (int k = 0; k < passes; ++k) {
        // The first pass builds its grid from the node's input, later ones from the result of the
        // pass before. The push and the walk still bind step.w as their input in each pass.
        const int32_t in = k == 0 ? step.w : step.result;
        // The pass tells GridClear to keep the overflow word the earlier passes set.
        add(kernel::GridClear, bind(-1, buffer(1), -1, -1, -1, -1), cellGroups,
            withPass(grid, static_cast<uint32_t>(k)));
        add(kernel::GridBounds, bind(in, buffer(1), -1, buffer(0), -1, -1), segmentGroups, grid);
        add(kernel::GridLay, bind(-1, buffer(1), -1, -1, -1, -1), 1, grid);
        add(kernel::GridMark, bind(in, buffer(1), -1, buffer(0), -1, -1), segmentGroups, grid);
        // Each round is a separate dispatch over the whole grid, and a dilation of zero adds none.
        for (int32_t d = 0; d < h.dilation; ++d)
            add(kernel::GridDilate, bind(-1, buffer(1), -1, -1, -1, -1), cellGroups, grid);
        add(kernel::GridCompact, bind(-1, buffer(1), -1, -1, -1, -1), cellGroups, grid);
        add(kernel::GridZero, bind(-1, buffer(2), buffer(3), -1, buffer(1), -1), active, grid);
        add(kernel::GridSplat, bind(in, buffer(2), -1, buffer(0), buffer(1), widths), segmentGroups,
            grid);
        const LookBindings unknowns = bind(-1, buffer(1), buffer(5), buffer(2), buffer(3), -1);
        const LookBindings sor = bind(-1, buffer(3), -1, buffer(5), buffer(1), -1);
        // Buffer 6 takes the push's second output, which the walk at the end of the pass reads, so
        // the walk has to come after it.
        const LookBindings push =
            bind(step.w, step.result, buffer(6), buffer(3), buffer(1), buffer(4));
        if (isStatic) {
            for (uint32_t pass = 0; pass < 3; ++pass)
                add(kernel::StaticReach, bind(-1, buffer(3), -1, buffer(2), buffer(1), -1), active,
                    withPass(grid, pass));
            add(kernel::StaticMoments, bind(-1, buffer(1), -1, buffer(2), -1, -1), active, grid);
            add(kernel::StaticNode, bind(-1, buffer(3), -1, buffer(2), buffer(1), buffer(4)),
                active, grid);
            add(kernel::GridUnknowns, unknowns, active, grid);
            // One command holds all the sweeps and takes two blocks that differ just in their pass
            // number, 0 and 1. These are the two blocks the executor counts for a repeated
            // dispatch.
            run.dispatchRepeated(kernel::GridSor, sor, active, staticSweeps, timing::none,
                                 withPass(grid, 0), withPass(grid, 1));
            add(kernel::StaticField, bind(-1, buffer(3), -1, buffer(2), buffer(1), -1), active,
                grid);
            add(kernel::StaticPush, push, strandGroups, grid);
        } else {
            add(kernel::SelfCollideNode, bind(-1, buffer(3), -1, buffer(2), buffer(1), buffer(4)),
                active, grid);
            add(kernel::GridUnknowns, unknowns, active, grid);
            run.dispatchRepeated(kernel::GridSor, sor, active, selfCollideSweeps, timing::none,
                                 withPass(grid, 0), withPass(grid, 1));
            add(kernel::SelfCollideGradient, bind(-1, buffer(3), -1, -1, buffer(1), -1), active,
                grid);
            // This kernel is told which of the three passes it is in, unlike StaticPush, which
            // runs once.
            add(kernel::SelfCollidePush, push, strandGroups,
                withPass(grid, static_cast<uint32_t>(k)));
        }
        // As the earlier dispatches are untimed, the interval closed by the last walk covers the
        // node's whole grid sequence.
        const int32_t category =
            k + 1 == passes ? static_cast<int32_t>(step.node->kind) : timing::none;
        run.dispatch(kernel::GridWalk,
                     bind(step.w, step.result, -1, buffer(6), buffer(1), buffer(4)), strandGroups,
                     category, withPass(grid, 0));
    }
}

} // namespace velloran::gpu::detail
