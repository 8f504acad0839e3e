/*
 * Checks the GPU passes that push hair strands apart, against the CPU operator and against cases
 * worked by hand. A pass sequence is prepared from a strand set, a look node and the lowered grid
 * inputs, then run in slices, so that a test can read the sums, the node records or the moves
 * before the rest goes on. The slices share the engine's buffers, so a later slice continues from
 * what the earlier one left there. Sums are compared with the CPU's grid, finished points with the
 * evaluated node, and single records with values that follow from chosen moments.
 */
#include "hairGridFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "gpu/LookSlots.h"
#include "graph/EvalContext.h"
#include "graph/ParamSet.h"
#include "simulation/HairGrid.h"
#include "simulation/HairGridGpuInputs.h"
#include "simulation/HairGridPlan.h"
#include "simulation/SelfCollideOp.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>

namespace velloran::gpu {
namespace {

using test::HairGridProbe;
using test::HairGridTest;

class SelfCollideKernels : public HairGridTest {};

TEST_F(SelfCollideKernels, SplatsAndMovesAsTheCpuNodeDoes) {
    const auto strands = test::tuft(50, 40, 16, 0.02f, 0.08f, 0.015f);
    ASSERT_EQ(strands->strandCount(), 2000u);
    // No parameters are set here, so the 1.0 and 0.3 handed to selfCollideNode below have to equal
    // the operator's own defaults; otherwise the two sides would solve different problems.
    const auto op = optest::makeOperator("SelfCollide");
    const Ramp profile = op->params().getRamp("profile", Ramp(1.0f));
    const HairGridInputs inputs = test::loweredGrid("SelfCollide", *strands, nullptr);
    const LookNode node = test::selfCollideNode(1.0f, 0.3, profile);

    // The first pass's sums beside the CPU's grid over the same samples.
    HairGridPlan plan;
    ASSERT_TRUE(chooseSplatStrands(*strands, nullptr, 8192, selfCollidePlanSeed, plan, 1.0));
    ASSERT_EQ(plan.strandWeight, 1.0);
    const std::vector<HairSample> samples =
        sampleWeightedStrands(*strands, plan, plan.cellSize * 0.5);
    HairGrid grid;
    grid.cellSize = plan.cellSize;
    ASSERT_TRUE(layHairGrid(samples, 2, 0, grid));
    const HairSplat splat = splatSamples(grid, samples, 11);
    const test::HairGridSequence sequence =
        test::prepareHairGrid(*engine, strands, nullptr, node, inputs);
    // The end index is exclusive: the run stops just short of SelfCollideNode, so the buffer still
    // holds the sums which that pass is about to read.
    test::executeHairGrid(*engine, sequence, 0, test::commandOf(sequence, kernel::SelfCollideNode));
    test::expectSumsOfTheCpu(test::readHairGrid(*engine, sequence), sequence.reserve, grid, splat);

    // The whole node.
    EvalContext context;
    const auto cpu = optest::evaluateOn(*op, strands, &context);
    // Runs again from the first command, so nothing left behind by the partial run above may
    // change the outcome.
    test::executeHairGrid(*engine, sequence);
    const test::HairGridResult done = test::readHairGrid(*engine, sequence);
    const float h = static_cast<float>(plan.cellSize);
    test::expectPointsOfTheCpu(done.points, *cpu, 0.01f * h);
    // The move asked for is ten times the tolerance above, so a GPU result that merely copied its
    // input would fail the comparison.
    EXPECT_GT(test::largestMove(*strands, *cpu), 0.1f * h) << "the tuft spreads";
}

// The records SelfCollideNode makes for the lattice node (0, 0, 0) of a one-block grid from
// hand-made sums of that node (mass, then the moments of its cell), all other sums 0.
struct NodeRecord {
    uint32_t flags;
    Vec3f axis;
    float spread;
};

class SelfCollideNodeRecords : public HairGridTest {
protected:
    // Gets the record in two runs. The first goes up to the node pass and lays the grid; then the
    // sums are replaced by the hand-made ones and the node pass alone runs on them. Starting from
    // the first command again would put the strand's real sums back in their place.
    NodeRecord recordOf(const std::array<uint64_t, 12>& sums) {
        const auto strands = test::segmentStrands({{{0.5f, 0.5f, 0.25f}, {0.5f, 0.5f, 0.75f}}});
        const HairGridInputs inputs = test::handGrid(*strands, 1.0, 2, 0.25);
        const test::HairGridSequence sequence = test::prepareHairGrid(
            *engine, strands, nullptr, test::selfCollideNode(1.0f, 0.3, Ramp(1.0f)), inputs);
        const std::size_t node = test::commandOf(sequence, kernel::SelfCollideNode);
        test::executeHairGrid(*engine, sequence, 0, node);
        const test::HairGridResult built = test::readHairGrid(*engine, sequence);
        uint32_t n = 0;
        // The node's slot is looked up by its coordinates. The strand lies inside the unit cell at
        // the origin, which is why the grid holds (0, 0, 0) and the search ends.
        while (built.lattice(sequence.reserve, n) != std::array<int32_t, 3>{0, 0, 0})
            ++n;
        std::vector<uint32_t> words(built.sums.size(), 0);
        for (int e = 0; e < 12; ++e) {
            // A sum takes two words, low half first, so a node's twelve sums fill 24 words. A sum
            // of 2^32 is stored as 0, then 1.
            words[24 * n + 2 * e] = static_cast<uint32_t>(sums[e]);
            words[24 * n + 2 * e + 1] = static_cast<uint32_t>(sums[e] >> 32);
        }
        engine->upload(slot::nodeBuffer(0, 2), words.data(), 4 * words.size(), true);
        test::executeHairGrid(*engine, sequence, node, node + 1);
        const test::HairGridResult r = test::readHairGrid(*engine, sequence);
        // Records are 12 words a node and mix integers with floats in one word buffer: word 1 is
        // taken as it is, while words 2 to 4 and 8 are floats read by their bits.
        const auto at = [&](int w) { return std::bit_cast<float>(r.records[12 * n + w]); };
        return {r.records[12 * n + 1], {at(2), at(3), at(4)}, at(8)};
    }
};

TEST_F(SelfCollideNodeRecords, OnlyAThinDenseSheetIsALayer) {
    // A full cell of mass (density 1, far above the packing 0.3) with its cell's samples
    // spread as the case says: m, then Σx, Σy, Σz, Σx², Σy², Σz², Σxy, Σxz, Σyz, Σwidth.
    constexpr uint64_t full = uint64_t{1} << 32;
    // This is 0.75 where full is 1. The factor 3 lets it divide by 2, 3 and 4 without a remainder,
    // so the moments below are exact: m / 3 is 2^30.
    constexpr uint64_t m = uint64_t{3} << 30;
    struct Case {
        const char* what;
        std::array<uint64_t, 12> sums;
        bool layer;
    };
    // A variance is the second moment over m less the squared mean. The uniform case gives 1/3 -
    // 1/4 = 1/12 on each axis and covariances of 1/4 - 1/4 = 0, so no direction is thinner than
    // another. In the sheet x has 1/4 - 1/4 = 0, while y and z keep 1/12. The case between them
    // has no mass in the cell itself, hence no mean to form.
    const Case cases[] = {
        {"uniform in its cell: no axis",
         {full, m, m / 2, m / 2, m / 2, m / 3, m / 3, m / 3, m / 4, m / 4, m / 4, 0},
         false},
        {"mass from cells farther off only", {full, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"a sheet across x",
         {full, m, m / 2, m / 2, m / 2, m / 4, m / 3, m / 3, m / 4, m / 4, m / 4, 0},
         true},
    };
    for (const Case& c : cases) {
        const NodeRecord r = recordOf(c.sums);
        EXPECT_EQ(r.flags, 2u) << c.what << ": unknown, not solid";
        if (!c.layer) {
            EXPECT_EQ(r.spread, 0.0f) << c.what;
            EXPECT_EQ(length(r.axis), 0.0f) << c.what;
            continue;
        }
        // Variance 0 across x: thickness sqrt(12 x 0.001875) = 0.15, 1 / 0.5 / 0.3 needed.
        EXPECT_NEAR(std::fabs(r.axis.x), 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(r.spread, 1.15f / 0.15f - 1.0f, 1e-3f) << c.what;
    }
}

TEST_F(HairGridProbe, LeastAxisOfADiagonalMatrix) {
    std::array<uint32_t, 8> matrix{};
    // The diagonal comes first, then three zero off-diagonal entries. The least value, 1, stands
    // in the second place, so the axis in words 2 to 4 of the answer has to be y, up to its sign.
    const float c[6] = {3.0f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 6; ++k)
        matrix[k] = std::bit_cast<uint32_t>(c[k]);
    const std::vector<uint32_t> out = probe(2, {matrix});
    EXPECT_NEAR(std::bit_cast<float>(out[0]), 1.0f, 1e-5f) << "least";
    EXPECT_NEAR(std::bit_cast<float>(out[1]), 2.0f, 1e-5f) << "middle";
    EXPECT_NEAR(std::fabs(std::bit_cast<float>(out[3])), 1.0f, 1e-6f) << "along y";
    EXPECT_NEAR(std::bit_cast<float>(out[2]), 0.0f, 1e-6f);
    EXPECT_NEAR(std::bit_cast<float>(out[4]), 0.0f, 1e-6f);
}

TEST_F(SelfCollideKernels, LeavesStrandsItCannotPushAndCapsEveryMoveAtACell) {
    auto strands = test::tuft(24, 24, 16, 0.01f, 0.06f, 0.02f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One strand has a NaN in its middle point and the next has no segment at all. Both are added
    // last, so that the indices below strandCount() - 2 are the tuft's own strands.
    const std::vector<Vec3f> broken = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.1f, nan}, {0.0f, 0.2f, 0.0f}};
    strands->addStrand(1, broken, std::vector<float>(3, 0.02f), StrandRoot{});
    strands->addStrand(2, {{0.01f, 0.3f, 0.0f}}, {0.02f}, StrandRoot{});
    const HairGridInputs inputs = test::loweredGrid("SelfCollide", *strands, nullptr);
    const test::HairGridSequence sequence = test::prepareHairGrid(
        *engine, strands, nullptr, test::selfCollideNode(1.0f, 0.05, Ramp(1.0f)), inputs);
    test::executeHairGrid(*engine, sequence, 0,
                          test::commandOf(sequence, kernel::SelfCollidePush) + 1);
    const test::HairGridResult pushed = test::readHairGrid(*engine, sequence);
    const float h = static_cast<float>(inputs.layout->cellSize);
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    const uint64_t tufted = strands->strandCount() - 2;
    float largest = 0.0f;
    for (uint64_t s = 0; s < tufted; ++s) {
        // The first word of a strand's first point holds no move but the number of leading points
        // left alone; the moves proper start after those. A count equal to the strand's length
        // means that nothing moves.
        const uint32_t from = pushed.moves[3 * offsets[s]];
        ASSERT_GE(from, 1u) << "strand " << s << ": the root never moves";
        for (uint64_t p = offsets[s] + from; p < offsets[s + 1]; ++p) {
            const Vec3f move{std::bit_cast<float>(pushed.moves[3 * p]),
                             std::bit_cast<float>(pushed.moves[3 * p + 1]),
                             std::bit_cast<float>(pushed.moves[3 * p + 2])};
            EXPECT_LE(length(move), h * 1.000001f) << "strand " << s << " point " << p;
            largest = std::max(largest, length(move));
        }
    }
    // Without this the bound above would also hold for a push that hardly moved anything.
    EXPECT_GT(largest, 0.99f * h) << "some moves reach the cap";

    test::executeHairGrid(*engine, sequence,
                          test::commandOf(sequence, kernel::SelfCollidePush) + 1);
    const test::HairGridResult done = test::readHairGrid(*engine, sequence);
    for (uint64_t s = tufted; s < strands->strandCount(); ++s) {
        EXPECT_EQ(done.moves[3 * offsets[s]], offsets[s + 1] - offsets[s]) << "strand " << s;
        // Bits are compared because a NaN is unequal to itself, and the broken strand's NaN has to
        // come back as it went in.
        for (uint64_t p = offsets[s]; p < offsets[s + 1]; ++p)
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(std::bit_cast<uint32_t>((&done.points[p].x)[a]),
                          std::bit_cast<uint32_t>((&strands->points.get()[p].x)[a]))
                    << "strand " << s << " point " << p;
    }
}

} // namespace
} // namespace velloran::gpu
