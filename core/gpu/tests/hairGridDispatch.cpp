/*
 * Runs a node's hair grid simulation on the GPU outside the engine's normal run, so that its
 * intermediate buffers can be inspected. Preparation uploads the inputs, reserves the node buffers
 * and records a list of commands with their constant blocks; execution dispatches all or part of
 * that list; reading copies the buffers back. The three steps share the sequence and its reserve,
 * which fix buffer sizes and word offsets, so a result has to be read and decoded with the reserve
 * it was prepared with.
 */
#include "hairGridDispatch.h"

#include "floatBits.h"
#include "gpu/HairGridInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/StrandData.h"
#include "simulation/HairGridGpuInputs.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace velloran::gpu::test {

namespace {

constexpr int nodeIndex = 0;

int buffer(int k) { return slot::nodeBuffer(nodeIndex, k); }

using test::floatBits;

// Rounds up: 65 items in groups of 64 need 2 groups, and 0 items need none. The size must not be
// zero.
uint64_t groupsOf(uint64_t items, uint64_t size) { return (items + size - 1) / size; }

// The node's ramp as the run packs it into the block and the ramp words, with the table of its
// values at the points of a strand of the common point count.
std::vector<float> rampWords(const LookNode& node, uint64_t uniform, gpu::LookBlock& block) {
    std::vector<float> words;
    // Zero keys and an all-ones fourth word mark the absence of a ramp and of a table. One float
    // is still returned so that the upload is not empty.
    if (!node.hasRamp) {
        block.ramp = {0, 0, 0, 0xFFFFFFFFu};
        return {0.0f};
    }
    const Ramp& ramp = node.ramp;
    for (std::size_t k = 0; k < ramp.keys.size(); ++k)
        words.insert(words.end(), {ramp.keys[k].position, ramp.keys[k].value, ramp.slope(k)});
    block.ramp = {static_cast<uint32_t>(ramp.keys.size()), 0, ramp.linear ? 1u : 0u, 0xFFFFFFFFu};
    // The table follows the keys, which take three words each: with 2 keys it starts at word 6. A
    // common count of 5 samples the ramp at 0, 0.25, 0.5, 0.75 and 1; a count of 1 samples only at
    // 0, which avoids dividing by zero.
    if (uniform != 0) {
        block.ramp[3] = static_cast<uint32_t>(uniform);
        block.table[0] = static_cast<uint32_t>(words.size());
        for (uint64_t k = 0; k < uniform; ++k)
            words.push_back(uniform < 2 ? ramp.evaluate(0.0f)
                                        : ramp.evaluate(static_cast<float>(k) /
                                                        static_cast<float>(uniform - 1)));
    }
    if (words.empty())
        words.push_back(0.0f);
    return words;
}

// Node buffer 4: the layout's distance-field tables, then the floor; the floor's first word.
int32_t uploadScalpTables(LookEngine& engine, const HairGridLayout& layout,
                          const HairGridInputs& inputs) {
    std::vector<uint32_t> words;
    if (layout.floorBandCells)
        words = *layout.floorBandCells;
    // Taken before the floor is appended, so it is the floor's first word: 100 words of tables
    // give 100, and no tables give 0. Zero is therefore a real position, and only -1 means that
    // there is no floor.
    int32_t split = -1;
    if (inputs.floor) {
        split = static_cast<int32_t>(words.size());
        words.insert(words.end(), inputs.floor->begin(), inputs.floor->end());
    }
    if (words.empty())
        words.push_back(0);
    engine.upload(buffer(4), words.data(), 4 * words.size(), false);
    return split;
}

// The grid block: the node block with the grid's words.
gpu::LookBlock gridBlock(const gpu::LookBlock& nodeBlock, const LookNode& node,
                         const HairGridLayout& layout, const HairGridReserve& reserve) {
    const bool isStatic = node.kind == kindNumber(LookKind::Static);
    const double m = layout.cellSize;
    // Starts from the node's block so that its counts, data block and ramp carry over; the words
    // the grid needs for itself are overwritten below.
    gpu::LookBlock block = nodeBlock;
    block.value[1] = static_cast<float>(m);
    block.value[2] = static_cast<float>(m / 2.0);
    block.value[3] = layout.floorLateralLimit;
    // Bit 0 marks Static, bit 1 varying widths (set only for the other kind) and bit 2 the
    // presence of distance-field tables, so Static with tables gives 5.
    block.flag[0] =
        (isStatic ? 1u : (layout.widthsVary ? 2u : 0u)) | (layout.floorBandCells ? 4u : 0u);
    // Two entries make one segment. This counts the layout's own list, so it stays 0 when the
    // uploaded list is padded.
    block.flag[1] = static_cast<uint32_t>(layout.segments.size() / 2);
    block.flag[2] = static_cast<uint32_t>(layout.pad);
    block.flag[3] = 0;
    // The seed array serves here as sixteen raw words, with floats stored by their bit patterns.
    // The first two keep the node's flags2 values, since flag2 is given to the reserve below.
    std::array<uint32_t, 16>& seeds = block.octaveSeeds;
    seeds = {};
    seeds[0] = isStatic ? 0 : node.flags2[0];
    seeds[1] = isStatic ? 0 : node.flags2[1];
    seeds[2] = floatBits(isStatic ? 1.8f : 1.7f);
    seeds[3] = static_cast<uint32_t>(reserve.split);
    seeds[4] = floatBits(layout.floorNear);
    seeds[5] = floatBits(layout.floorFar);
    seeds[6] = floatBits(layout.floorReach);
    // Diameter of a circle whose area is the strand section: a section of pi gives 2.
    seeds[7] =
        floatBits(static_cast<float>(std::sqrt(4.0 * layout.strandSection / std::numbers::pi)));
    seeds[8] = floatBits(static_cast<float>(0.5 / m));
    seeds[9] = floatBits(static_cast<float>(m * m));
    seeds[10] = floatBits(static_cast<float>(4.0 * m * m));
    seeds[11] = floatBits(static_cast<float>(m * layout.floorBand));
    // Words of sums per grid node. It has to agree with the size reserved for node buffer 2, and
    // readHairGrid takes it from here to size its read.
    seeds[12] = isStatic ? 10 : 24;
    // The first value is 2^32 divided by the cell's volume, so a cell size of 0.5 gives 2^35. The
    // last keeps the node's values[1], whose place in value now holds the cell size.
    block.value2 = {static_cast<float>(0x1p32 / (m * m * m)),
                    static_cast<float>(isStatic ? layout.charge : layout.strandSection),
                    static_cast<float>(layout.strandWeight), node.values[1]};
    block.flag2 = {reserve.x, reserve.y, reserve.z, reserve.active};
    return block;
}

// Records commands and their blocks in order.
struct Recorder {
    HairGridSequence& sequence;
    uint64_t maxGroups;

    void add(int kernel, gpu::LookBlock block, const LookBindings& bindings, uint64_t groups,
             const gpu::LookBlock* second = nullptr, uint64_t repeat = 0) {
        // The row width given to the kernel must equal the x that executeHairGrid dispatches, so
        // both cap the group count by the engine's limit.
        const uint64_t x = std::min(groups, maxGroups);
        block.dispatch[0] = static_cast<uint32_t>(x);
        // The index is taken before the push, so it names this command's block. A second block
        // lands directly after it, where a repeated dispatch expects it.
        sequence.commands.push_back({kernel, sequence.blocks.size(), bindings, groups, repeat});
        sequence.blocks.push_back(block);
        if (second != nullptr) {
            gpu::LookBlock other = *second;
            other.dispatch[0] = static_cast<uint32_t>(x);
            sequence.blocks.push_back(other);
        }
    }
};

LookBindings binding(int in, int out, int out2, int aux0, int aux1, int aux2) {
    LookBindings b;
    b.in = in;
    b.out = out;
    b.out2 = out2;
    b.aux0 = aux0;
    b.aux1 = aux1;
    b.aux2 = aux2;
    return b;
}

// Works on a copy, so the same grid block can be reused with different pass numbers.
gpu::LookBlock withPass(gpu::LookBlock block, uint32_t pass) {
    block.flag[3] = pass;
    return block;
}

} // namespace

HairGridReserve hairGridReserve(const HairGridLayout& layout) {
    HairGridReserve reserve;
    const auto axis = [](int64_t d) {
        const auto at = static_cast<uint32_t>(std::max<int64_t>(1, d));
        return at + (at + 1) / 2 + 4;
    };
    reserve.x = axis(layout.blockDims[0]);
    reserve.y = axis(layout.blockDims[1]);
    reserve.z = axis(layout.blockDims[2]);
    // The cap matters for small grids: one block reserves 6 x 6 x 6 = 216 cells, fewer than the
    // 258 that the formula asks for.
    reserve.active =
        static_cast<uint32_t>(std::min<uint64_t>(2 * layout.blockCount + 256, reserve.cells()));
    return reserve;
}

HairGridSequence prepareHairGrid(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                                 const ScalpMesh* scalp, const LookNode& node,
                                 const HairGridInputs& inputs, const HairGridReserve* reserve) {
    // Compares pointers, not contents: strands edited in place under the same pointer are not
    // uploaded again here. The counts below are read afterwards so that they describe these
    // strands.
    if (engine.strands != strands)
        engine.uploadStrands(strands, scalp, nullptr);
    const uint64_t S = engine.strandCount;
    const uint64_t P = engine.pointCount;
    const uint64_t U = engine.uniformCount;
    const HairGridLayout& layout = *inputs.layout;
    const bool isStatic = node.kind == kindNumber(LookKind::Static);

    const std::vector<StrandDataNode> dataNodes = {{node.kind, node.seed}};
    const StrandDataLayout dataLayout = strandDataLayout(dataNodes);
    const std::vector<uint32_t> data = fillStrandData(strands->ids.get(), engine.rootNormals,
                                                      engine.rootOnScalp, dataNodes, dataLayout);
    engine.upload(slot::strandData, data.data(), 4 * data.size(), false);
    const uint32_t zero = 0;
    engine.upload(slot::fields, &zero, 4, false);

    HairGridSequence sequence;
    sequence.reserve = reserve != nullptr ? *reserve : hairGridReserve(layout);
    // A reference, so the split stored a few lines below is also seen by gridBlock.
    const HairGridReserve& r = sequence.reserve;
    // An empty list is padded with one pair to keep the upload non-empty.
    std::vector<int32_t> segments = layout.segments;
    if (segments.empty())
        segments = {0, 0};
    engine.upload(buffer(0), segments.data(), 4 * segments.size(), false);
    sequence.reserve.split = uploadScalpTables(engine, layout, inputs);

    const uint64_t cells = r.cells();
    const uint64_t A = r.active;
    // 32 header words (128 bytes), one word per reserved cell, then the active list. readHairGrid
    // and lattice rely on this order.
    engine.reserveBuffer(buffer(1), (cells + A) * 4 + 128);
    engine.reserveBuffer(buffer(6), std::max<uint64_t>(12 * P, 4));
    // Each block has 64 nodes: 8 words of equations per node make 2048 bytes a block, and 12 words
    // of records make 3072. The lower bound of 4 avoids empty buffers.
    engine.reserveBuffer(buffer(5), std::max<uint64_t>(2048 * A, 4));
    engine.reserveBuffer(buffer(2), std::max<uint64_t>(256 * A * (isStatic ? 10 : 24), 4));
    engine.reserveBuffer(buffer(3), std::max<uint64_t>(3072 * A, 4));
    engine.reserveBuffer(sequence.result, std::max<uint64_t>(12 * P, 4));

    gpu::LookBlock nodeBlock;
    nodeBlock.strandCount = static_cast<uint32_t>(S);
    nodeBlock.uniformCount = static_cast<uint32_t>(U);
    nodeBlock.pointCount = static_cast<uint32_t>(P);
    nodeBlock.dataBlock = static_cast<uint32_t>(dataLayout.firstBlocks[0] * S);
    nodeBlock.value = node.values;
    nodeBlock.flag = node.flags;
    nodeBlock.value2 = node.values2;
    nodeBlock.flag2 = node.flags2;
    // Also writes the ramp fields of the node block, so it must run before gridBlock copies that
    // block.
    const std::vector<float> ramps = rampWords(node, U, nodeBlock);
    engine.upload(slot::ramps, ramps.data(), 4 * ramps.size(), false);
    const gpu::LookBlock grid = gridBlock(nodeBlock, node, layout, r);

    const int w = slot::points;
    const int R = sequence.result;
    // Covers the header as well as the cells: 216 + 32 words make 4 groups of 64.
    const uint64_t CG = groupsOf(cells + 32, 64);
    // At least one group, even without segments.
    const uint64_t E = std::max<uint64_t>(1, groupsOf(layout.segments.size() / 2, 64));
    const uint64_t SG = groupsOf(S, 64);
    Recorder add{sequence, engine.maxGroups};
    const int passes = isStatic ? 1 : 3;
    for (int k = 0; k < passes; ++k) {
        // The first pass builds its grid from the uploaded points, as no result exists yet; later
        // passes build theirs from the previous result. The push and walk kernels bind the
        // uploaded points as input in every pass.
        const int in = k == 0 ? w : R;
        add.add(kernel::GridClear, withPass(grid, static_cast<uint32_t>(k)),
                binding(-1, buffer(1), -1, -1, -1, -1), CG);
        add.add(kernel::GridBounds, grid, binding(in, buffer(1), -1, buffer(0), -1, -1), E);
        add.add(kernel::GridLay, grid, binding(-1, buffer(1), -1, -1, -1, -1), 1);
        add.add(kernel::GridMark, grid, binding(in, buffer(1), -1, buffer(0), -1, -1), E);
        // One dispatch for each step of dilation, and none when it is 0.
        for (int32_t d = 0; d < layout.dilation; ++d)
            add.add(kernel::GridDilate, grid, binding(-1, buffer(1), -1, -1, -1, -1), CG);
        add.add(kernel::GridCompact, grid, binding(-1, buffer(1), -1, -1, -1, -1), CG);
        // From here the block kernels get one group per reserved active block, because the
        // commands are recorded before the GPU has counted the blocks in use.
        add.add(kernel::GridZero, grid, binding(-1, buffer(2), buffer(3), -1, buffer(1), -1), A);
        add.add(kernel::GridSplat, grid,
                binding(in, buffer(2), -1, buffer(0), buffer(1), slot::widths), E);
        const LookBindings unknowns = binding(-1, buffer(1), buffer(5), buffer(2), buffer(3), -1);
        const LookBindings sor = binding(-1, buffer(3), -1, buffer(5), buffer(1), -1);
        // The solver alternates between the grid block, whose pass is 0, and this copy with pass
        // 1.
        const gpu::LookBlock second = withPass(grid, 1);
        if (isStatic) {
            for (uint32_t pass = 0; pass < 3; ++pass)
                add.add(kernel::StaticReach, withPass(grid, pass),
                        binding(-1, buffer(3), -1, buffer(2), buffer(1), -1), A);
            add.add(kernel::StaticMoments, grid, binding(-1, buffer(1), -1, buffer(2), -1, -1), A);
            add.add(kernel::StaticNode, grid,
                    binding(-1, buffer(3), -1, buffer(2), buffer(1), buffer(4)), A);
            add.add(kernel::GridUnknowns, grid, unknowns, A);
            add.add(kernel::GridSor, grid, sor, A, &second, 128);
            add.add(kernel::StaticField, grid, binding(-1, buffer(3), -1, buffer(2), buffer(1), -1),
                    A);
            add.add(kernel::StaticPush, grid,
                    binding(w, R, buffer(6), buffer(3), buffer(1), buffer(4)), SG);
        } else {
            add.add(kernel::SelfCollideNode, grid,
                    binding(-1, buffer(3), -1, buffer(2), buffer(1), buffer(4)), A);
            add.add(kernel::GridUnknowns, grid, unknowns, A);
            add.add(kernel::GridSor, grid, sor, A, &second, 96);
            add.add(kernel::SelfCollideGradient, grid,
                    binding(-1, buffer(3), -1, -1, buffer(1), -1), A);
            add.add(kernel::SelfCollidePush, withPass(grid, static_cast<uint32_t>(k)),
                    binding(w, R, buffer(6), buffer(3), buffer(1), buffer(4)), SG);
        }
        // Comes last because it takes the moves in node buffer 6, which the push kernel has as its
        // second output.
        add.add(kernel::GridWalk, grid, binding(w, R, -1, buffer(6), buffer(1), buffer(4)), SG);
    }
    return sequence;
}

void executeHairGrid(LookEngine& engine, const HairGridSequence& sequence, std::size_t begin,
                     std::size_t end) {
    // The blocks are uploaded whole even for a partial range, since commands index into the full
    // list. A range that starts later relies on the earlier commands having run already.
    engine.uploadConstants(sequence.blocks.data(), sequence.blocks.size(), sizeof(gpu::LookBlock));
    end = std::min(end, sequence.commands.size());
    for (std::size_t c = begin; c < end; ++c) {
        const GridCommand& command = sequence.commands[c];
        const uint64_t x = std::min(command.groups, engine.maxGroups);
        // Groups beyond the limit wrap into rows: with a limit of 100, 250 groups become 100 x 3,
        // which rounds up to whole rows. Zero groups, as with no strands, skip the division by x.
        const auto y = static_cast<uint32_t>(x == 0 ? 0 : groupsOf(command.groups, x));
        if (command.repeat > 0)
            engine.dispatchRepeated(command.kernel, command.block, command.bindings,
                                    static_cast<uint32_t>(x), y, command.repeat);
        else
            engine.dispatch(command.kernel, command.block, command.bindings,
                            static_cast<uint32_t>(x), y);
    }
}

// Returns the command count when nothing matches, which executeHairGrid accepts as an end. Kernels
// recur in each pass, so pass the found index + 1 to reach the next one.
std::size_t commandOf(const HairGridSequence& sequence, int kernel, std::size_t from) {
    for (std::size_t c = from; c < sequence.commands.size(); ++c)
        if (sequence.commands[c].kernel == kernel)
            return c;
    return sequence.commands.size();
}

namespace {

std::vector<uint32_t> readBufferWords(LookEngine& engine, int slot, uint64_t words) {
    const std::vector<uint8_t> bytes = engine.readBuffer(slot, 4 * words);
    std::vector<uint32_t> out(words);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

} // namespace

HairGridResult readHairGrid(LookEngine& engine, const HairGridSequence& sequence) {
    const HairGridReserve& r = sequence.reserve;
    const uint64_t P = engine.pointCount;
    const uint64_t A = r.active;
    // Any block would do, as they are all copies of the grid block that differ only in pass and
    // dispatch width.
    const uint64_t sumWords = sequence.blocks.front().octaveSeeds[12];
    HairGridResult result;
    const std::vector<uint8_t> points = engine.readBuffer(sequence.result, 12 * P);
    result.points.resize(P);
    // A raw copy that relies on Vec3f being three packed floats, 12 bytes a point.
    std::memcpy(static_cast<void*>(result.points.data()), points.data(), points.size());
    result.gridWords = readBufferWords(engine, buffer(1), 32 + r.cells() + A);
    result.sums = readBufferWords(engine, buffer(2), 64 * A * sumWords);
    result.records = readBufferWords(engine, buffer(3), 64 * A * 12);
    result.equations = readBufferWords(engine, buffer(5), 64 * A * 8);
    result.moves = readBufferWords(engine, buffer(6), 3 * P);
    return result;
}

HairGridResult dispatchHairGrid(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                                const ScalpMesh* scalp, const LookNode& node,
                                const HairGridInputs& inputs, const HairGridReserve* reserve) {
    const HairGridSequence sequence =
        prepareHairGrid(engine, std::move(strands), scalp, node, inputs, reserve);
    executeHairGrid(engine, sequence);
    return readHairGrid(engine, sequence);
}

// Word 15 holds the GPU's count; capping it keeps indices derived from it inside the active list.
uint32_t HairGridResult::activeBlocks(const HairGridReserve& reserve) const {
    return std::min(gridWords[15], reserve.active);
}

// The upper bits of n pick an entry of the active list, the lower six a node in its 4 x 4 x 4
// block. With a 6 x 6 x 6 reserve, n = 70 reads entry 1 and local node 6, which is (2, 1, 0); if
// that entry is block 8, also (2, 1, 0), the result is (10, 5, 0) plus the origin.
std::array<int32_t, 3> HairGridResult::lattice(const HairGridReserve& reserve, uint32_t n) const {
    const uint32_t b = gridWords[32 + reserve.cells() + (n >> 6)];
    const uint32_t l = n & 63;
    const uint32_t block[3] = {b % reserve.x, (b / reserve.x) % reserve.y,
                               b / (reserve.x * reserve.y)};
    const uint32_t local[3] = {l & 3, (l >> 2) & 3, l >> 4};
    std::array<int32_t, 3> c{};
    // The origin in words 6 to 8 is signed, so it is converted before the addition and coordinates
    // can be negative.
    for (int a = 0; a < 3; ++a)
        c[a] =
            static_cast<int32_t>(block[a] * 4 + local[a]) + static_cast<int32_t>(gridWords[6 + a]);
    return c;
}

} // namespace velloran::gpu::test
