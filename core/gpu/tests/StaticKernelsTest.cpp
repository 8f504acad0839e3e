#include "hairGridFixtures.h"

#include "../../brush/tests/brushFixtures.h"
#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "simulation/HairGridGpuInputs.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::gpu {
namespace {

using test::HairGridTest;

class StaticKernels : public HairGridTest {};

TEST_F(StaticKernels, BendsAsTheCpuNodeDoes) {
    const auto strands = test::tuft(40, 16, 0.02f, 0.08f, 0.0f);
    const auto scalp = brushtest::flatPlane();
    const auto op = optest::makeOperator("Static", {{"strength", 1.0}});
    const Ramp profile = op->params().getRamp("profile", Ramp(1.0f));
    const HairGridInputs inputs = test::loweredGrid("Static", *strands, scalp);
    const LookNode node = test::staticNode(1.0f, 0.5f, profile);

    GraphInputs graphInputs;
    graphInputs.set("scalp", scalp, 1);
    EvalContext context;
    context.inputs = &graphInputs;
    const auto cpu = optest::evaluateOn(*op, strands, &context);
    const test::HairGridResult done =
        test::dispatchHairGrid(*engine, strands, scalp.get(), node, inputs);
    const float h = static_cast<float>(inputs.layout->cellSize);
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
    std::cout << "h " << h << " largest " << largest << " moved " << moved << " active " << done.gridWords[15] << " unknowns " << done.gridWords[26] << " " << done.gridWords[27] << "\n";
}

} // namespace
} // namespace velloran::gpu
