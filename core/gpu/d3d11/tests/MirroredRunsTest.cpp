// Whole plans on this binary's test engine, OpenGL and Direct3D 11 over the layer side by side:
// every read and every target the two wrote agree (the mirror checks it), both agree with the
// CPU, and no layer object outlives the engines.

#include "../../tests/GLTestSupport.h"
#include "../../tests/gpuAgainstCpu.h"
#include "../../tests/testEngine.h"

#include "gpu/LookPlan.h"
#include "gpu/d3d11/GLDevice.h"

#include <gtest/gtest.h>

namespace velloran::gpu::test {
namespace {

using MirroredRunsTest = GLTest;

TEST_F(MirroredRunsTest, AMergeBranchOnASiblingAgreesWithOpenGLAndLeavesNoLayerObject) {
    PlannedChain chain(mergeBranchCase());
    ASSERT_TRUE(chain.planned()) << chain.reason();
    ASSERT_NE(chain.run().plan.inputs.at(1).branchRun, nullptr) << "input b runs as a branch";
    const uint64_t live = d3d11::layerHooks().liveObjects();
    {
        const std::unique_ptr<LookEngine> engine = makeTestEngine();
        for (const bool pointsMode : {true, false}) {
            chain.runOn(*engine, pointsMode);
            chain.expectTargetsAsCpu(*engine, pointsMode ? "per point" : "per strand");
        }
        EXPECT_FALSE(engine->nodeSiblings.empty()) << "the branch ran on a sibling";
    }
    EXPECT_EQ(d3d11::layerHooks().liveObjects(), live);
}

} // namespace
} // namespace velloran::gpu::test
