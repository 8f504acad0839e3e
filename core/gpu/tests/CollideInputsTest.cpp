/*
 * Lowers a Collide node through `lowerCollide` over a small graph whose mesh results are planted
 * by hand, and checks what comes back in `LookNodeInputs`. One `CollideGraph` lives through a
 * test, so its `LookInputs` cache carries over from one lowering to the next. Pointer equality of
 * `collide` then shows whether an entry was reused or built again. The last test covers a refusal
 * and its reason text.
 */
#include "gpu/CollideInputs.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpuFixtures.h"
#include "graph/GraphNode.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

// The members are initialised in the order they stand: `g` has to come before the three ids, whose
// initialisers add nodes to it.
struct CollideGraph {
    gputest::TestGraph g;
    uint32_t start = g.add("start", "Scatter");
    uint32_t collide = g.add("collide", "Collide");
    uint32_t mesh = g.add("mesh", "Scalp");
    LookInputs cache;
    LookNode node;

    explicit CollideGraph(std::shared_ptr<const ScalpMesh> collider) {
        g.link(start, collide);
        g.link(mesh, collide, 1);
        g.cache(start, gputest::upright({3}));
        // A planted result needs both the cached output and `hasResult`, since no evaluation runs
        // here to produce them.
        GraphNode& held = g.doc.graph.node(mesh);
        held.cachedOutputs = {PortValue{std::move(collider)}};
        held.hasResult = true;
        node.kind = kindNumber(LookKind::Collide);
        node.node = collide;
        node.values[0] = 0.01f;
        node.values[2] = 0.1f;
    }

    bool lower(LookNodeInputs& out, std::string& reason) {
        return lowerCollide(cache, g.doc, node, out, reason);
    }
};

TEST(CollideInputsTest, BandTablesAreKeptWhileTheirRadiusCoversOffsetAndSoftness) {
    CollideGraph c(brushtest::flatPlane());
    LookNodeInputs out;
    std::string reason;
    ASSERT_TRUE(c.lower(out, reason)) << reason;
    const CollideInputs& in = *out.collide;
    ASSERT_EQ(in.fields.size(), 1u);
    ASSERT_TRUE(in.fields[0]);
    EXPECT_FALSE(in.fields[0]->empty());
    ASSERT_EQ(in.bounds.size(), 2u);
    EXPECT_EQ(in.bounds[0].x, -1.0f);
    EXPECT_EQ(in.bounds[1].z, 1.0f);
    EXPECT_EQ(in.fromInput2, 0u);

    // Offset plus softness goes from 0.01 to 0.06 here, then back to 0.03, which the table made
    // for 0.06 still covers.
    c.node.values2[0] = 0.05f;
    LookNodeInputs softer;
    ASSERT_TRUE(c.lower(softer, reason)) << reason;
    EXPECT_NE(softer.collide, out.collide) << "offset + softness past the kept radius";
    c.node.values2[0] = 0.02f;
    LookNodeInputs lower;
    ASSERT_TRUE(c.lower(lower, reason)) << reason;
    EXPECT_EQ(lower.collide, softer.collide) << "a smaller softness fits the wider table";
}

TEST(CollideInputsTest, TheSameMeshMovedToTheColliderInputIsLoweredAgain) {
    const auto plane = brushtest::flatPlane();
    CollideGraph c(plane);
    LookNodeInputs first;
    std::string reason;
    ASSERT_TRUE(c.lower(first, reason)) << reason;
    EXPECT_EQ(first.collide->fromInput2, 0u);

    // Input 1 now holds a mesh without triangles, which counts as none.
    const uint32_t empty = c.g.add("empty", "Scalp");
    GraphNode& held = c.g.doc.graph.node(empty);
    held.cachedOutputs = {PortValue{std::make_shared<const ScalpMesh>()}};
    held.hasResult = true;
    c.g.link(empty, c.collide, 1);
    // The mesh object and the cache are the ones of the first lowering, so only the input it hangs
    // on can tell the two apart.
    c.g.link(c.mesh, c.collide, 2);
    LookNodeInputs moved;
    ASSERT_TRUE(c.lower(moved, reason)) << reason;
    EXPECT_EQ(moved.collide->fromInput2, 1u) << "the plane now pushes as the collider";
}

TEST(CollideInputsTest, ADeformedColliderIsTheCpus) {
    const auto plane = brushtest::flatPlane();
    std::vector<Vec3f> lifted = plane->points();
    for (Vec3f& p : lifted)
        p.y += 0.1f;
    auto deformed = std::make_shared<ScalpMesh>(plane->withPoints(lifted));
    // Rest points that differ from the lifted points make the mesh count as deformed; the lowering
    // must then return false and say why.
    deformed->setRestPoints(plane->points());
    CollideGraph c(deformed);
    LookNodeInputs out;
    std::string reason;
    EXPECT_FALSE(c.lower(out, reason));
    EXPECT_EQ(reason, "collide: a surface has no field the GPU can read (deformed: the CPU's)");
}

} // namespace
} // namespace velloran::gpu
