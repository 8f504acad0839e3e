#include "hairGridFixtures.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "mesh/ScalpMesh.h"
#include "simulation/HairGridGpuInputs.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace velloran::gpu {
namespace {

using test::HairGridTest;

// The walk of the last grid pass of a SelfCollide over a tuft on the flat plane, run again on
// strands and moves of the test's own over the grid the passes left.
class GridWalk : public HairGridTest {
protected:
    void layGrid(bool walls) {
        scalp = brushtest::flatPlane();
        anchors = test::tuft(6, 6, 8, 0.05f, 0.05f, 0.0f);
        inputs = test::loweredGrid("SelfCollide", *anchors, scalp);
        ASSERT_TRUE(inputs.layout->floorBandCells);
        if (!walls) {
            // One node's table without an entry: no node has wall data.
            inputs.floor = std::make_shared<const std::vector<uint32_t>>(
                std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 0, 0, 0xFFFFFFFFu});
        }
        sequence = test::prepareHairGrid(*engine, anchors, scalp.get(),
                                         test::selfCollideNode(1.0f, 0.3, Ramp(1.0f)), inputs);
        test::executeHairGrid(*engine, sequence);
        grid = test::readHairGrid(*engine, sequence);
        h = static_cast<float>(inputs.layout->cellSize);
        offset = inputs.layout->floorNear;
    }

    // Whether lattice node c (with the origin) lies in an active block.
    bool active(std::array<int32_t, 3> c) const {
        uint32_t b[3];
        for (int a = 0; a < 3; ++a) {
            const int32_t r = c[a] - static_cast<int32_t>(grid.gridWords[6 + a]);
            if (r < 0 || r >= static_cast<int32_t>(grid.gridWords[9 + a]))
                return false;
            b[a] = static_cast<uint32_t>(r) / 4;
        }
        const test::HairGridReserve& r = sequence.reserve;
        return grid.gridWords[32 + b[0] + r.x * (b[1] + r.y * b[2])] != 0;
    }

    // How many corners of the cell (x, y, z) lie in active blocks.
    int activeCorners(int32_t x, int32_t y, int32_t z) const {
        int count = 0;
        for (int d = 0; d < 8; ++d)
            count += active({x + (d & 1), y + ((d >> 1) & 1), z + ((d >> 2) & 1)}) ? 1 : 0;
        return count;
    }

    // Walks `input`'s strands from `current` by `moves` (three words a point, the first point's
    // first word the point to start from) with the last pass's walk; the walked points.
    std::vector<Vec3f> walk(std::shared_ptr<const StrandSet> input,
                            const std::vector<Vec3f>& current, const std::vector<uint32_t>& moves) {
        engine->uploadStrands(input, nullptr, nullptr);
        engine->upload(sequence.result, current.data(), 12 * current.size(), true);
        engine->upload(slot::nodeBuffer(0, 6), moves.data(), 4 * moves.size(), true);
        test::HairGridSequence last = sequence;
        std::size_t command = 0;
        for (std::size_t c = 0; c < last.commands.size(); ++c)
            if (last.commands[c].kernel == kernel::GridWalk)
                command = c;
        gpu::LookBlock& block = last.blocks[last.commands[command].block];
        block.strandCount = static_cast<uint32_t>(input->strandCount());
        block.uniformCount = 0;
        block.pointCount = static_cast<uint32_t>(input->pointCount());
        last.commands[command].groups = (input->strandCount() + 63) / 64;
        test::executeHairGrid(*engine, last, command, command + 1);
        const std::vector<uint8_t> bytes = engine->readBuffer(sequence.result, 12 * current.size());
        std::vector<Vec3f> walked(current.size());
        std::memcpy(walked.data(), bytes.data(), bytes.size());
        return walked;
    }

    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<StrandSet> anchors;
    HairGridInputs inputs;
    test::HairGridSequence sequence;
    test::HairGridResult grid;
    float h = 0.0f;
    float offset = 0.0f;
};

std::vector<uint32_t> movesOf(const std::vector<Vec3f>& moves) {
    std::vector<uint32_t> words(3 * moves.size());
    std::memcpy(words.data(), moves.data(), 4 * words.size());
    return words;
}

uint32_t bitsOf(float v) { return std::bit_cast<uint32_t>(v); }

void expectSamePoint(const Vec3f& a, const Vec3f& b, const char* what) {
    EXPECT_EQ(bitsOf(a.x), bitsOf(b.x)) << what;
    EXPECT_EQ(bitsOf(a.y), bitsOf(b.y)) << what;
    EXPECT_EQ(bitsOf(a.z), bitsOf(b.z)) << what;
}

TEST_F(GridWalk, WalksFromTheFirstMovedPointAndNeverDividesByZero) {
    layGrid(true);
    auto input = std::make_shared<StrandSet>();
    const Vec3f up{0.0f, 0.05f, 0.0f};
    for (uint64_t s = 0; s < 3; ++s) {
        const Vec3f root{0.05f * static_cast<float>(s), 0.5f, 0.0f};
        input->addStrand(s + 1, {root, root + up, root + 2.0f * up}, {}, StrandRoot{});
    }
    std::vector<Vec3f> current = input->points.get();
    for (Vec3f& p : current)
        p += Vec3f{0.001f, 0.002f, -0.003f};
    std::vector<Vec3f> moves(current.size(), Vec3f{0.01f, 0.0f, 0.0f});
    // Strand 0 moved nothing (its point count), strand 1 names its root, strand 2's point 1
    // lands on its root.
    std::vector<uint32_t> words = movesOf(moves);
    words[0] = 3;
    words[9] = 0;
    const Vec3f ontoRoot = current[6] - current[7];
    std::memcpy(&words[3 * 7], &ontoRoot, 12);
    words[3 * 6] = 1;
    std::memcpy(&words[3 * 8], &moves[8], 12);
    const std::vector<Vec3f> walked = walk(input, current, words);
    for (std::size_t p = 0; p < 6; ++p)
        expectSamePoint(walked[p], current[p], "strands 0 and 1 stay as pushed");
    expectSamePoint(walked[6], current[6], "the root stays");
    expectSamePoint(walked[7], current[6], "a point on the previous one keeps its place");
    const float wanted = length(input->points.get()[8] - input->points.get()[7]);
    EXPECT_NEAR(length(walked[8] - walked[7]), wanted, 1e-6f) << "then the walk goes on";
}

TEST_F(GridWalk, PointsNearTheActiveBlocksEdgeAreTestedAgainstTheScalp) {
    // Without wall data a point inside the active blocks counts well above the scalp: one
    // under the plane is left there, while at the edge the clearance test runs and lifts it.
    layGrid(false);
    const int32_t lo[3] = {static_cast<int32_t>(grid.gridWords[6]), 0,
                           static_cast<int32_t>(grid.gridWords[8])};
    std::array<int32_t, 2> inside{}, edge{};
    bool foundInside = false, foundEdge = false;
    for (int32_t z = lo[2]; z < lo[2] + static_cast<int32_t>(grid.gridWords[11]); ++z)
        for (int32_t x = lo[0]; x < lo[0] + static_cast<int32_t>(grid.gridWords[9]); ++x) {
            const int corners = activeCorners(x, -1, z);
            if (corners == 8 && !foundInside) {
                inside = {x, z};
                foundInside = true;
            }
            if (corners > 0 && corners < 8 && !foundEdge) {
                edge = {x, z};
                foundEdge = true;
            }
        }
    ASSERT_TRUE(foundInside && foundEdge);
    const float L = 0.25f * h;
    auto input = std::make_shared<StrandSet>();
    for (const std::array<int32_t, 2>& cell : {inside, edge}) {
        const Vec3f root{(static_cast<float>(cell[0]) + 0.5f) * h, 0.0f,
                         (static_cast<float>(cell[1]) + 0.5f) * h};
        input->addStrand(input->strandCount() + 1, {root, root + Vec3f{0.0f, L, 0.0f}}, {},
                         StrandRoot{});
    }
    std::vector<uint32_t> words =
        movesOf({{}, {0.0f, -2.0f * L, 0.0f}, {}, {0.0f, -2.0f * L, 0.0f}});
    words[0] = 1;
    words[6] = 1;
    const std::vector<Vec3f> walked = walk(input, input->points.get(), words);
    EXPECT_FLOAT_EQ(walked[1].y, -L) << "inside: no test, left under the plane";
    EXPECT_GE(walked[3].y, 0.99f * offset) << "at the edge: lifted clear of the plane";
}

TEST_F(GridWalk, OnlyTheFirstClearancePushKeepsTheSegmentLength) {
    layGrid(true);
    // Two segments of twice the clearance from roots on the plane: one pushed straight down,
    // lifted once; one laid flat on the plane, lifted, shortened back below the clearance and
    // lifted again.
    const float L = 2.0f * offset;
    auto input = std::make_shared<StrandSet>();
    const Vec3f roots[2] = {{0.0f, 0.0f, 0.0f}, {0.05f, 0.0f, 0.05f}};
    for (const Vec3f& root : roots)
        input->addStrand(input->strandCount() + 1, {root, root + Vec3f{0.0f, L, 0.0f}}, {},
                         StrandRoot{});
    std::vector<uint32_t> words = movesOf({{}, {0.0f, -2.0f * L, 0.0f}, {}, {L, -L, 0.0f}});
    words[0] = 1;
    words[6] = 1;
    const std::vector<Vec3f> walked = walk(input, input->points.get(), words);
    EXPECT_GE(walked[1].y, 0.99f * offset);
    EXPECT_NEAR(length(walked[1] - walked[0]), L, 1e-6f * L) << "one push, the length kept";
    EXPECT_GE(walked[3].y, 0.99f * offset);
    EXPECT_GT(length(walked[3] - walked[2]), 1.01f * L) << "the second push lengthens";
}

} // namespace
} // namespace velloran::gpu
