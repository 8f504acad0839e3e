/*
 * Checks when lowerHairGrid reuses a Static node's grid layout and floor, and when it refuses to
 * lower. StaticGraph keeps a two-node graph, the step and one LookInputs cache that outlives the
 * single call, so a test lowers several times on one fixture and compares the returned pointers to
 * see what was kept.
 */
#include "gpu/HairGridInputs.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/LookChain.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNodeInputs.h"
#include "gpuFixtures.h"
#include "mesh/ScalpMesh.h"
#include "simulation/HairGridGpuInputs.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

// Strands rising from the plane along y.
std::shared_ptr<StrandSet> rising() {
    // Four strands with ids 10 to 13, 0.4 tall in two segments, rooted at x = -0.5, -0.2, 0.1 and
    // 0.4. Each call makes a new object, which counts as new strands even though the points are
    // equal.
    auto strands = std::make_shared<StrandSet>();
    for (int i = 0; i < 4; ++i) {
        const Vec3f root{-0.5f + 0.3f * float(i), 0.0f, 0.1f * float(i)};
        strands->addStrand(10 + i, {root, root + Vec3f{0, 0.2f, 0}, root + Vec3f{0, 0.4f, 0}}, {},
                           StrandRoot{0, 0.3f, 0.3f});
    }
    return strands;
}

struct StaticGraph {
    // The order of the members matters: start and node are added to g by their initializers, and
    // step uses node.
    gputest::TestGraph g;
    uint32_t start = g.add("start", "Scatter");
    uint32_t node = g.add("static", "Static");
    LookInputs cache;
    LookStep step{kindNumber(LookKind::Static), node};

    StaticGraph() {
        g.link(start, node);
        g.cache(start, rising());
    }

    bool lower(const std::shared_ptr<const ScalpMesh>& scalp, LookNodeInputs& out,
               std::string& reason) {
        // The scalp goes in twice, as the node's raw pointer and as the groom's shared one. The
        // last check of the next test but one passes them apart.
        return lowerHairGrid(cache, g.doc, step, scalp.get(), scalp, out, reason);
    }
};

TEST(HairGridInputsTest, TheGridIsLaidOncePerStrandsAndScalp) {
    StaticGraph s;
    const auto plane = brushtest::flatPlane();
    LookNodeInputs out;
    std::string reason;
    ASSERT_TRUE(s.lower(plane, out, reason)) << reason;
    ASSERT_TRUE(out.hairGrid && out.hairGrid->layout && out.hairGrid->floor);
    EXPECT_GT(out.hairGrid->layout->cellSize, 0.0);
    LookNodeInputs again;
    ASSERT_TRUE(s.lower(plane, again, reason)) << reason;
    // Pointer equality shows that the record came from the cache and was not merely rebuilt with
    // equal contents.
    EXPECT_EQ(again.hairGrid, out.hairGrid);

    s.g.cache(s.start, rising());
    LookNodeInputs moved;
    ASSERT_TRUE(s.lower(plane, moved, reason)) << reason;
    EXPECT_NE(moved.hairGrid, out.hairGrid) << "new strands, new layout";
    EXPECT_EQ(moved.hairGrid->floor, out.hairGrid->floor) << "the same cell sizes keep the floor";
}

TEST(HairGridInputsTest, WithoutAScalpOnlyTheUploadedStrandsHaveAGrid) {
    StaticGraph s;
    LookNodeInputs out;
    std::string reason;
    // Input -1 is accepted without a scalp and yields no floor. Input 0 is refused, since the cell
    // size would have to follow strands that the run itself moves.
    s.step.input = -1;
    ASSERT_TRUE(s.lower(nullptr, out, reason)) << reason;
    EXPECT_FALSE(out.hairGrid->floor);
    s.step.input = 0;
    EXPECT_FALSE(s.lower(nullptr, out, reason));
    EXPECT_EQ(reason, "static has no scalp: its grid's cell goes by the strands the run moves "
                      "before it (the CPU's)");
    const auto plane = brushtest::flatPlane();
    EXPECT_FALSE(lowerHairGrid(s.cache, s.g.doc, s.step, plane.get(), nullptr, out, reason));
    EXPECT_EQ(reason, "static: the groom's scalp is not at hand");
}

} // namespace
} // namespace velloran::gpu
