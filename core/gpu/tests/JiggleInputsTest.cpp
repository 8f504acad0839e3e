/*
 * Checks what lowerJiggle hands to the GPU for a Jiggle node: one lag per strand and one response
 * per scalp triangle. JiggledGraph builds the scalp and its history, evaluates the node on the CPU
 * and caches that result in the graph, and only then can lower() succeed, since the lowering
 * relies on the scalp motion kept with the cached result. The LookInputs cache lives in the
 * fixture, so successive lower() calls can share their work.
 */
#include "gpu/JiggleInputs.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpuFixtures.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "mesh/ScalpMesh.h"
#include "strands/ScalpHistory.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>

namespace velloran::gpu {
namespace {

// Two strands on a strip of two triangles that stood half a unit away two frames ago.
struct JiggledGraph {
    // Must stay declared before start and jiggle, whose initialisers add nodes to it.
    gputest::TestGraph g;
    uint32_t start = g.add("start", "Scatter");
    uint32_t jiggle = g.add("jiggle", "Jiggle");
    std::shared_ptr<const ScalpMesh> scalp;
    GraphInputs graphInputs;
    EvalContext context;
    LookInputs cache;
    LookNode node;

    JiggledGraph() {
        std::vector<Vec3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1},
                                     {2, 0, 0}, {3, 0, 0}, {2, 0, 1}};
        scalp = std::make_shared<const ScalpMesh>(
            points, std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {3, 4, 5}});
        std::vector<Vec3f> before = points;
        for (Vec3f& p : before)
            p.x -= 0.5f;
        graphInputs.set("scalp", scalp, 1);
        graphInputs.set("scalpHistory", makeScalpHistory(1.0 / 24.0, {points, before}, {}), 2);
        // The context points at this object's own graphInputs, so a copied JiggledGraph would
        // still refer to the inputs of the one it came from.
        context.inputs = &graphInputs;
        context.time = 10.0 / 24.0;
        context.framesPerSecond = 24.0;
        auto strands = std::make_shared<StrandSet>();
        for (int i = 0; i < 2; ++i) {
            // The position agrees with the StrandRoot below: in triangle 1, corner (2, 0, 0) plus
            // 0.25 of the edge along x and 0.5 of the edge along z gives (2.25, 0, 0.5).
            const Vec3f root{float(2 * i) + 0.25f, 0.0f, 0.5f};
            strands->addStrand(100 + i, {root, root + Vec3f{0, 0.1f, 0}, root + Vec3f{0, 0.2f, 0}},
                               {}, StrandRoot{i, 0.25f, 0.5f});
        }
        g.link(start, jiggle);
        g.cache(start, strands);
        g.cache(jiggle, optest::evaluateOn(g.doc.graph.nodeOperator(jiggle), strands, &context));
        node.kind = kindNumber(LookKind::Jiggle);
        node.node = jiggle;
        setSpring(2.0, 0.3);
        node.flags[0] = 2;
    }

    void setSpring(double frequency, double damping) {
        // The node carries each double as two 32-bit words in memory order. On a little-endian
        // machine 2.0 becomes 0 followed by 0x40000000, and swapping the halves would give a quite
        // different number.
        const auto f = std::bit_cast<std::array<uint32_t, 2>>(frequency);
        const auto d = std::bit_cast<std::array<uint32_t, 2>>(damping);
        node.extra[0] = f[0];
        node.extra[1] = f[1];
        node.extra[2] = d[0];
        node.extra[3] = d[1];
    }

    bool lower(LookNodeInputs& out, std::string& reason) {
        return lowerJiggle(cache, g.doc, node, out, reason);
    }
};

TEST(JiggleInputsTest, LagsAtTheRootsAndTheirTriangles) {
    JiggledGraph j;
    LookNodeInputs out;
    std::string reason;
    ASSERT_TRUE(j.lower(out, reason)) << reason;
    const std::vector<float>& strands = *out.jiggle->strandLags;
    // Four words per strand: the lag's x, y and z, then the root triangle's index stored as
    // integer bits in a float. The index has to be compared through bit_cast, since index 1 read
    // as a float is a tiny denormal.
    ASSERT_EQ(strands.size(), 8u);
    EXPECT_EQ(std::bit_cast<int32_t>(strands[3]), 0);
    EXPECT_EQ(std::bit_cast<int32_t>(strands[7]), 1);
    EXPECT_NE(strands[0], 0.0f) << "the scalp moved along x";
    const std::vector<float>& triangles = *out.jiggle->triangleLags;
    ASSERT_EQ(triangles.size(), 2 * triangleLagWords);
    EXPECT_EQ(triangles[3], 1.0f);
    EXPECT_EQ(triangles[triangleLagWords + 3], 1.0f);

    j.node.values[0] = 0.5f; // the strength alone
    LookNodeInputs same;
    ASSERT_TRUE(j.lower(same, reason)) << reason;
    // Compares the objects' addresses, not their contents: strength is no part of what the cache
    // tells apart, while the damping changed below is.
    EXPECT_EQ(same.jiggle, out.jiggle);
    j.setSpring(2.0, 0.6);
    LookNodeInputs damped;
    ASSERT_TRUE(j.lower(damped, reason)) << reason;
    EXPECT_NE(damped.jiggle, out.jiggle);
}

TEST(JiggleInputsTest, AJiggleWithoutScalpMotionRefuses) {
    JiggledGraph j;
    // Replaces the cached Jiggle result with plain strands that no Jiggle evaluation made, so
    // nothing about the scalp's motion comes with them.
    j.g.cache(j.jiggle, gputest::upright({3}));
    LookNodeInputs out;
    std::string reason;
    EXPECT_FALSE(j.lower(out, reason));
    EXPECT_EQ(reason, "jiggle keeps no scalp motion for its result");
}

} // namespace
} // namespace velloran::gpu
