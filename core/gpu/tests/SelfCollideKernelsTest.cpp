#include "hairGridFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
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
#include <map>

namespace velloran::gpu {
namespace {

using test::HairGridTest;

class SelfCollideKernels : public HairGridTest {};

int64_t signedOf(uint32_t low, uint32_t high) {
    return static_cast<int64_t>(uint64_t{high} << 32 | low);
}

TEST_F(SelfCollideKernels, SplatsAndMovesAsTheCpuNodeDoes) {
    const auto strands = test::tuft(40, 16, 0.02f, 0.08f, 0.015f);
    ASSERT_EQ(strands->strandCount(), 1600u);
    const auto op = optest::makeOperator("SelfCollide");
    const Ramp profile = op->params().getRamp("profile", Ramp(1.0f));
    const HairGridInputs inputs = test::loweredGrid("SelfCollide", *strands, nullptr);
    const LookNode node = test::selfCollideNode(1.0f, 0.3, profile);

    // The first pass's sums beside the CPU's grid over the same samples.
    HairGridPlan plan;
    ASSERT_TRUE(chooseSplatStrands(*strands, nullptr, 8192, selfCollidePlanSeed, plan, 1.0));
    ASSERT_EQ(plan.strandWeight, 1.0);
    const std::vector<HairSample> samples = sampleWeightedStrands(*strands, plan, plan.cellSize * 0.5);
    HairGrid grid;
    grid.cellSize = plan.cellSize;
    ASSERT_TRUE(layHairGrid(samples, 2, 0, grid));
    const HairSplat splat = splatSamples(grid, samples, 11);
    std::map<std::array<int32_t, 3>, int64_t> cpuCells;
    for (int64_t cell = 0; cell < static_cast<int64_t>(grid.cellCount()); ++cell) {
        const std::array<int64_t, 3> c = grid.cellCoords(cell);
        cpuCells[{static_cast<int32_t>(c[0] + grid.origin[0]), static_cast<int32_t>(c[1] + grid.origin[1]),
                  static_cast<int32_t>(c[2] + grid.origin[2])}] = cell;
    }

    const test::HairGridSequence sequence =
        test::prepareHairGrid(*engine, strands, nullptr, node, inputs);
    test::executeHairGrid(*engine, sequence, 0, test::commandOf(sequence, kernel::SelfCollideNode));
    const test::HairGridResult built = test::readHairGrid(*engine, sequence);
    const test::LatticeWords sums = test::byLattice(built, sequence.reserve, built.sums, 24);
    EXPECT_EQ(sums.nodes.size(), cpuCells.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < sums.nodes.size(); ++i) {
        const auto found = cpuCells.find(sums.nodes[i]);
        if (found == cpuCells.end()) {
            ADD_FAILURE() << "GPU node " << sums.nodes[i][0] << "," << sums.nodes[i][1] << ","
                          << sums.nodes[i][2] << " not on the CPU";
            continue;
        }
        const int64_t cell = found->second;
        for (int e = 0; e < 12; ++e) {
            const int64_t cpu = e == 0 ? splat.values[static_cast<std::size_t>(cell)]
                                       : splat.moments[static_cast<std::size_t>(cell * 11 + e - 1)];
            const int64_t gpu = signedOf(sums.words[i][2 * e], sums.words[i][2 * e + 1]);
            const double tolerance = 1e-6 * std::abs(static_cast<double>(cpu)) + 8.0;
            if (std::abs(static_cast<double>(gpu - cpu)) > tolerance && ++mismatches <= 8)
                ADD_FAILURE() << "node " << sums.nodes[i][0] << "," << sums.nodes[i][1] << ","
                              << sums.nodes[i][2] << " sum " << e << ": CPU " << cpu << " GPU "
                              << gpu;
        }
    }
    EXPECT_EQ(mismatches, 0);

    // The whole node.
    EvalContext context;
    const auto cpu = optest::evaluateOn(*op, strands, &context);
    test::executeHairGrid(*engine, sequence);
    const test::HairGridResult done = test::readHairGrid(*engine, sequence);
    const float h = static_cast<float>(plan.cellSize);
    const std::vector<Vec3f>& expected = cpu->points.get();
    ASSERT_EQ(done.points.size(), expected.size());
    int far = 0;
    float largest = 0.0f, moved = 0.0f;
    for (std::size_t p = 0; p < expected.size(); ++p) {
        const float d = length(done.points[p] - expected[p]);
        largest = std::max(largest, d);
        moved = std::max(moved, length(expected[p] - strands->points.get()[p]));
        if (!(d <= 0.01f * h) && ++far <= 8)
            ADD_FAILURE() << "point " << p << " CPU (" << expected[p].x << ", " << expected[p].y
                          << ", " << expected[p].z << ") GPU (" << done.points[p].x << ", "
                          << done.points[p].y << ", " << done.points[p].z << ")";
    }
    EXPECT_EQ(far, 0);
    EXPECT_GT(moved, 0.1f * h) << "the tuft spreads";
    std::cout << "h " << h << " largest " << largest << " moved " << moved << " active " << built.gridWords[15] << "\n";
}

} // namespace
} // namespace velloran::gpu
