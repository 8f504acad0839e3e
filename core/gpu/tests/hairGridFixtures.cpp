/*
 * Makes strands, nodes and layouts for the grid kernels' tests and compares what the GPU returns
 * with the CPU. A test builds strands and a layout here, runs the grid on the fixture's engine,
 * then hands the result to the comparisons. Node data is first keyed by lattice position, since
 * the GPU's node order is not fixed. The value comparisons count every mismatch but print at most
 * eight, so a broken kernel doesn't flood the log.
 */
#include "hairGridFixtures.h"

#include "MirrorEngine.h"
#include "testEngine.h"

#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "mesh/ScalpMesh.h"
#include "simulation/HairGrid.h"
#include "simulation/HairGridGpuInputs.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>

namespace velloran::gpu::test {

void HairGridTest::SetUp() {
    GLTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before an engine is built on a failed setup.
    if (HasFatalFailure())
        return;
    engine = makeTestEngine();
    // The node blocks' order follows the GPU's allocations; readHairGrid's users compare them
    // node by node.
    markOrderFreeSlots(*engine, {slot::nodeBuffer(0, 1), slot::nodeBuffer(0, 2),
                                 slot::nodeBuffer(0, 3), slot::nodeBuffer(0, 5)});
    // Relies on the grid kernels having consecutive numbers from GridClear to StaticPush; a kernel
    // numbered outside that range is not checked here.
    for (int k = kernel::GridClear; k <= kernel::StaticPush; ++k)
        ASSERT_TRUE(engine->kernelReady(k, true)) << kernelName(k);
}

void HairGridTest::TearDown() {
    // The engine goes first, while the base fixture it was made under is still up.
    engine.reset();
    GLTest::TearDown();
}

void HairGridProbe::SetUp() {
    GLTest::SetUp();
    if (HasFatalFailure())
        return;
    engine = probeEngine("HairGridProbe");
    ASSERT_TRUE(engine);
}

void HairGridProbe::TearDown() {
    engine.reset();
    GLTest::TearDown();
}

// Items go up as 32-byte records in the points slot and come back from scratch0 with the same
// stride, so the words of item i start at 8 * i in the returned vector.
std::vector<uint32_t> HairGridProbe::probe(uint32_t mode,
                                           const std::vector<std::array<uint32_t, 8>>& items) {
    gpu::LookBlock block;
    block.pointCount = static_cast<uint32_t>(items.size());
    block.flag[0] = mode;
    block.dispatch[0] = 1024;
    engine->uploadConstants(&block, 1, sizeof block);
    engine->upload(slot::points, items.data(), 32 * items.size(), false);
    engine->reserveBuffer(slot::scratch0, 32 * items.size());
    LookBindings bindings;
    bindings.in = slot::points;
    bindings.out = slot::scratch0;
    // One group per 64 items, rounded up: 65 items take two groups.
    engine->dispatch(0, 0, bindings, static_cast<uint32_t>((items.size() + 63) / 64), 1);
    const std::vector<uint8_t> bytes = engine->readBuffer(slot::scratch0, 32 * items.size());
    std::vector<uint32_t> out(8 * items.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

LookNode selfCollideNode(float strength, double packing, const Ramp& profile) {
    LookNode node;
    node.kind = kindNumber(LookKind::SelfCollide);
    node.values[0] = strength;
    node.values[1] = static_cast<float>(packing);
    // The threshold is packing in units of 2^-32, rounded up, so an integer sum reaches it exactly
    // when it reaches the unrounded product. It is split into a low and a high word: packing 1.5
    // gives 0x180000000, so flags2[0] is 0x80000000 and flags2[1] is 1.
    const auto threshold = static_cast<uint64_t>(std::ceil(packing * 4294967296.0));
    node.flags2[0] = static_cast<uint32_t>(threshold);
    node.flags2[1] = static_cast<uint32_t>(threshold >> 32);
    node.ramp = profile;
    node.hasRamp = true;
    return node;
}

LookNode staticNode(float strength, float randomness, const Ramp& profile) {
    LookNode node;
    node.kind = kindNumber(LookKind::Static);
    node.values[0] = strength;
    node.values[1] = randomness;
    node.ramp = profile;
    node.hasRamp = true;
    return node;
}

HairGridInputs loweredGrid(const std::string& type, const StrandSet& strands,
                           const std::shared_ptr<const ScalpMesh>& scalp) {
    auto layout = std::make_shared<HairGridLayout>();
    std::string message;
    HairGridInputs inputs;
    // These are non-fatal checks, so a refused or coarsened layout is reported and the function
    // still returns its inputs.
    EXPECT_TRUE(hairGridGpuInputs(type, strands, scalp, *layout, message)) << message;
    EXPECT_FALSE(layout->coarsened);
    // The floor is binned with the layout's own cell size and band, which must be read before the
    // pointer is moved into the inputs. Without a scalp the floor keeps its default.
    if (scalp)
        inputs.floor = binTrianglesToGrid(*scalp, layout->cellSize, layout->floorBand);
    inputs.layout = std::move(layout);
    return inputs;
}

HairGridInputs handGrid(const StrandSet& strands, double h, int64_t pad, double section,
                        int32_t dilation, double charge) {
    auto layout = std::make_shared<HairGridLayout>();
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    // Each segment is stored as its first point's global index and its strand. A strand with
    // points 4 to 6 gives (4, s) and (5, s); testing p + 1 against the end means that strands of
    // one or no points give none.
    for (uint64_t s = 0; s < strands.strandCount(); ++s)
        for (uint64_t p = offsets[s]; p + 1 < offsets[s + 1]; ++p)
            layout->segments.insert(layout->segments.end(),
                                    {static_cast<int32_t>(p), static_cast<int32_t>(s)});
    layout->strandCount = strands.strandCount();
    layout->cellSize = h;
    layout->floorBand = 1.5;
    layout->pad = pad;
    layout->dilation = dilation;
    layout->strandSection = section;
    layout->charge = charge;
    layout->blockDims = {1, 1, 1};
    layout->blockCount = 1;
    HairGridInputs inputs;
    inputs.layout = std::move(layout);
    return inputs;
}

std::shared_ptr<StrandSet> segmentStrands(const std::vector<std::pair<Vec3f, Vec3f>>& segments) {
    auto strands = std::make_shared<StrandSet>();
    uint64_t id = 1;
    for (const auto& [a, b] : segments)
        strands->addStrand(id++, {a, b}, {}, StrandRoot{});
    return strands;
}

// Strands are numbered row by row, and both the lean and the wave phase depend on the strand, so
// neighbours are not copies of each other. The shape has no random part and repeats from run to
// run.
std::shared_ptr<StrandSet> tuft(int columns, int rows, int points, float spacing, float step,
                                float width) {
    auto strands = std::make_shared<StrandSet>();
    for (int i = 0; i < columns * rows; ++i) {
        // Centres the grid on the origin: three columns give u = -1, 0, 1 and four give -1.5 to
        // 1.5.
        const float u = static_cast<float>(i % columns) - 0.5f * static_cast<float>(columns - 1);
        const float v = static_cast<float>(i / columns) - 0.5f * static_cast<float>(rows - 1);
        Vec3f p{u * spacing, 0.0f, v * spacing};
        const float lean = 0.3f * std::sin(0.7f * static_cast<float>(i));
        std::vector<Vec3f> line{p};
        for (int k = 1; k < points; ++k) {
            // Dividing by points rather than points - 1 keeps t below 1: five points use 0.2 to
            // 0.8. The heading is normalized, so the segments all have length step up to rounding.
            const float t = static_cast<float>(k) / static_cast<float>(points);
            const Vec3f heading = normalized(Vec3f{lean * t + 0.2f * std::sin(3.0f * t + v), 1.0f,
                                                   -0.4f * t * t + 0.15f * std::cos(2.0f * t + u)});
            p += heading * step;
            line.push_back(p);
        }
        const std::vector<float> widths =
            width > 0.0f ? std::vector<float>(static_cast<std::size_t>(points), width)
                         : std::vector<float>{};
        // Ids run 1000, 1007, 1014 and so on, so an id mistaken for a strand index shows up.
        strands->addStrand(static_cast<uint64_t>(1000 + 7 * i), line, widths, StrandRoot{});
    }
    return strands;
}

LatticeWords byLattice(const HairGridResult& result, const HairGridReserve& reserve,
                       const std::vector<uint32_t>& words, uint32_t count) {
    // A block holds 64 nodes, so words must have at least 64 * count entries per active block.
    const uint32_t nodes = 64 * result.activeBlocks(reserve);
    std::vector<uint32_t> order(nodes);
    std::iota(order.begin(), order.end(), 0u);
    std::vector<std::array<int32_t, 3>> lattice(nodes);
    for (uint32_t n = 0; n < nodes; ++n)
        lattice[n] = result.lattice(reserve, n);
    // Sorts indices rather than the data, so each node's position and words stay paired. The
    // arrays compare by first coordinate, then second, then third.
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return lattice[a] < lattice[b]; });
    LatticeWords out;
    for (const uint32_t n : order) {
        out.nodes.push_back(lattice[n]);
        // Node 3 with count 4 takes words 12 to 15.
        out.words.emplace_back(words.begin() + n * count, words.begin() + (n + 1) * count);
    }
    return out;
}

void expectSumsOfTheCpu(const HairGridResult& gpu, const HairGridReserve& reserve,
                        const HairGrid& grid, const HairSplat& splat) {
    const auto sums = static_cast<uint32_t>(1 + splat.momentCount);
    std::map<std::array<int32_t, 3>, int64_t> cells;
    for (int64_t cell = 0; cell < static_cast<int64_t>(grid.cellCount()); ++cell) {
        const std::array<int64_t, 3> c = grid.cellCoords(cell);
        // CPU cells count from the grid's origin while GPU nodes carry lattice positions, so the
        // origin is added to give both the same key.
        cells[{static_cast<int32_t>(c[0] + grid.origin[0]),
               static_cast<int32_t>(c[1] + grid.origin[1]),
               static_cast<int32_t>(c[2] + grid.origin[2])}] = cell;
    }
    // Each sum is 64 bits wide and takes two words, hence 2 * sums words a node.
    const LatticeWords nodes = byLattice(gpu, reserve, gpu.sums, 2 * sums);
    EXPECT_EQ(nodes.nodes.size(), cells.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
        const std::array<int32_t, 3>& at = nodes.nodes[i];
        const auto found = cells.find(at);
        if (found == cells.end()) {
            ADD_FAILURE() << "node " << at[0] << "," << at[1] << "," << at[2] << " not on the CPU";
            continue;
        }
        const auto cell = static_cast<std::size_t>(found->second);
        for (uint32_t e = 0; e < sums; ++e) {
            // Sum 0 is the mass; sum e above 0 is moment e - 1 of the cell.
            const int64_t cpu =
                e == 0 ? splat.values[cell]
                       : splat.moments[cell * static_cast<std::size_t>(splat.momentCount) + e - 1];
            // The low word comes first. The high word is widened before the shift, as shifting a
            // 32-bit value by 32 is undefined.
            const auto gpuSum = static_cast<int64_t>(uint64_t{nodes.words[i][2 * e + 1]} << 32 |
                                                     nodes.words[i][2 * e]);
            // The fixed part covers sums near zero, where the relative part vanishes: a sum of 1e9
            // may differ by 1008, a sum of 0 by 8.
            const double tolerance = 1e-6 * std::abs(static_cast<double>(cpu)) + 8.0;
            if (std::abs(static_cast<double>(gpuSum - cpu)) > tolerance && ++mismatches <= 8)
                ADD_FAILURE() << "node " << at[0] << "," << at[1] << "," << at[2] << " sum " << e
                              << ": CPU " << cpu << " GPU " << gpuSum;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

void expectPointsOfTheCpu(const std::vector<Vec3f>& gpu, const StrandSet& cpu, float tolerance) {
    const std::vector<Vec3f>& expected = cpu.points.get();
    ASSERT_EQ(gpu.size(), expected.size());
    int far = 0;
    // The negated comparison makes a NaN distance count as a mismatch.
    for (std::size_t p = 0; p < expected.size(); ++p)
        if (!(length(gpu[p] - expected[p]) <= tolerance) && ++far <= 8)
            ADD_FAILURE() << "point " << p << " CPU (" << expected[p].x << ", " << expected[p].y
                          << ", " << expected[p].z << ") GPU (" << gpu[p].x << ", " << gpu[p].y
                          << ", " << gpu[p].z << ")";
    EXPECT_EQ(far, 0);
}

// Both sets must have the same topology, as points are paired by global index; an empty set gives
// 0.
float largestMove(const StrandSet& strands, const StrandSet& moved) {
    float largest = 0.0f;
    for (std::size_t p = 0; p < strands.pointCount(); ++p)
        largest = std::max(largest, length(moved.points.get()[p] - strands.points.get()[p]));
    return largest;
}

} // namespace velloran::gpu::test
