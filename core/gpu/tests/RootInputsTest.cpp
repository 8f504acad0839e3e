/*
 * Checks the tables that buildRootInputs and buildTwistInputs make for the GPU, without running a
 * kernel. A small graph gets its results put straight into its nodes, the builder reads them
 * through a LookInputs cache, and the test looks at the words of the resulting tables. The cache
 * carries state from one call to the next: tables are shared through it, and a second lowering can
 * differ from a first one on the same graph. Refusals are checked by their reason text.
 */
#include "gpu/RootInputs.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/LookInputs.h"
#include "gpu/LookNodeInputs.h"
#include "gpuFixtures.h"
#include "graph/GraphNode.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;
using gputest::upright;

// Three strands rooted at the plane's centre on triangle 0, on no triangle and past the last.
std::shared_ptr<StrandSet> rootedStrands() {
    auto strands = upright({3, 3, 3});
    // Changes the triangles alone and leaves the points as upright made them, so points and roots
    // need not agree here.
    std::vector<StrandRoot>& roots = strands->roots.mutate(strands->arrayMutex);
    roots[0] = {0, 0.3f, 0.3f};
    roots[1] = {-1, 0.0f, 0.0f};
    roots[2] = {2, 0.3f, 0.3f};
    return strands;
}

TEST(RootInputsTest, FramesOnAndOffTheScalp) {
    for (const bool uvs : {false, true}) {
        // A copy of its own, so that setting UVs does not reach the other pass.
        auto plane = std::make_shared<ScalpMesh>(*brushtest::flatPlane());
        if (uvs) {
            std::vector<ScalpMesh::Uv> corners;
            // One UV per triangle corner in triangle order, not one per point: a point shared by
            // two triangles is pushed twice.
            for (const auto& triangle : plane->triangles())
                for (const int32_t v : triangle) {
                    const Vec3f p = plane->points()[std::size_t(v)];
                    // Maps x and z from -1..1 to 0..1. As x = 2u - 1, a step of 1 in u moves 2
                    // along x, which is the 2.0 expected in word 4 below.
                    corners.push_back({(p.x + 1.0f) / 2.0f, (p.z + 1.0f) / 2.0f});
                }
            plane->setCornerUvs(corners);
        }
        TestGraph g;
        const uint32_t start = g.add("start", "Scatter");
        const uint32_t bend = g.add("bend", "Bend");
        g.link(start, bend);
        g.cache(start, rootedStrands());
        LookInputs cache;
        LookNodeInputs inputs;
        std::string reason;
        ASSERT_TRUE(buildRootInputs(cache, g.doc, bend, plane.get(), inputs, reason)) << reason;
        ASSERT_TRUE(inputs.root);
        const std::vector<float>& f = *inputs.root->frames;
        ASSERT_EQ(f.size(), 3 * rootFrameWords);
        // Words 0 to 2 hold the normal; its sign is left open. Word 3 is 1 for a root on the
        // scalp, and words 4 to 6 hold dP/du, which is zero on a mesh without UVs.
        EXPECT_NEAR(std::abs(f[1]), 1.0f, 1e-6f) << "the plane's normal";
        EXPECT_EQ(f[3], 1.0f);
        EXPECT_EQ(f[4], uvs ? 2.0f : 0.0f) << "dP/du along x";
        EXPECT_EQ(f[5], 0.0f);
        EXPECT_EQ(f[6], 0.0f);
        // Starts at the second strand's frame and runs through the third's. Word 3 is 0 there too,
        // which tells these frames from one on the scalp.
        for (std::size_t w = rootFrameWords; w < f.size(); ++w)
            EXPECT_EQ(f[w], 0.0f) << "off the scalp, word " << w;
    }
}

TEST(RootInputsTest, NodesWhoseStrandsShareTheirRootsShareOneTable) {
    const auto plane = brushtest::flatPlane();
    TestGraph g;
    const uint32_t start = g.add("start", "Scatter");
    const uint32_t first = g.add("first", "Bend");
    const uint32_t second = g.add("second", "Bend");
    g.link(start, first);
    g.link(first, second);
    const auto strands = rootedStrands();
    // The copy gets another first point but keeps the roots, so the inputs of the two Bend nodes
    // differ in points alone.
    auto moved = std::make_shared<StrandSet>(*strands);
    moved->points.mutate(moved->arrayMutex)[0].x += 1.0f;
    g.cache(start, strands);
    g.cache(first, moved);
    LookInputs cache;
    LookNodeInputs a;
    LookNodeInputs b;
    std::string reason;
    ASSERT_TRUE(buildRootInputs(cache, g.doc, first, plane.get(), a, reason)) << reason;
    ASSERT_TRUE(buildRootInputs(cache, g.doc, second, plane.get(), b, reason)) << reason;
    // Compares the pointers: it must be one table, not two equal ones. That depends on both calls
    // using the same cache.
    EXPECT_EQ(a.root, b.root);
    LookNodeInputs other;
    // A missing scalp is no failure; it gives a table of its own.
    ASSERT_TRUE(buildRootInputs(cache, g.doc, second, nullptr, other, reason)) << reason;
    EXPECT_NE(other.root, a.root) << "another scalp";
}

// Makes the node look evaluated, with the guides as its single output. Calling it again replaces
// the earlier guides.
void cacheGuides(TestGraph& g, uint32_t node, std::shared_ptr<const GuideSet> guides) {
    GraphNode& held = g.doc.graph.node(node);
    held.cachedOutputs = {PortValue{std::move(guides)}};
    held.hasResult = true;
}

// A Twist node with cached strands on its first input. The members initialise in the order of
// declaration, and start and twist call g.add, so g must stay first. Keeping the cache here lets
// repeated calls of lower see what earlier ones made.
struct TwistGraph {
    TestGraph g;
    uint32_t start = g.add("start", "Scatter");
    uint32_t twist = g.add("twist", "Twist");
    LookInputs cache;

    explicit TwistGraph(std::shared_ptr<const StrandSet> strands) {
        g.link(start, twist);
        g.cache(start, std::move(strands));
    }

    // made lists the nodes whose results the run itself produces; guides from such a node are
    // refused.
    bool lower(LookNodeInputs& inputs, std::string& reason, const std::set<uint32_t>& made = {}) {
        return buildTwistInputs(cache, g.doc, twist, made, inputs, reason);
    }
};

TEST(RootInputsTest, TwistAxesFromGuides) {
    TwistGraph t(upright({3, 3}));
    const uint32_t guides = t.g.add("guides", "Guides");
    t.g.link(guides, t.twist, 1);
    auto set = std::make_shared<GuideSet>();
    // A guide of one point gives no axis. The lowering still succeeds, and the table then holds a
    // single zero word instead of being empty.
    set->addGuide(1, {{0, 0, 0}});
    cacheGuides(t.g, guides, set);
    LookNodeInputs inputs;
    std::string reason;
    ASSERT_TRUE(t.lower(inputs, reason)) << reason;
    EXPECT_EQ(inputs.twist->axisCount, 0);
    EXPECT_EQ(*inputs.twist->axes, std::vector<float>{0.0f});

    auto two = std::make_shared<GuideSet>();
    two->addGuide(1, {{0, 0, 0}, {0, 0, 1}});
    two->addGuide(2, {{1, 0, 0}, {1, 0, 3}});
    cacheGuides(t.g, guides, two);
    ASSERT_TRUE(t.lower(inputs, reason)) << reason;
    ASSERT_EQ(inputs.twist->axisCount, 2);
    // 96 words per axis come first, then one length per axis. With two axes the lengths sit at
    // words 192 and 193, and are 1 and 3 as the guides above are.
    ASSERT_EQ(inputs.twist->axes->size(), 2u * 96u + 2u);
    EXPECT_NEAR((*inputs.twist->axes)[192], 1.0f, 1e-5f);
    EXPECT_NEAR((*inputs.twist->axes)[193], 3.0f, 1e-5f);
    const std::vector<uint32_t>& axes = *inputs.twist->strandAxes;
    EXPECT_EQ(axes[0], 0xFFFFFFFFu) << "the axes alone moved: the GPU finds them";

    // Nothing has changed since the last call, so the cache must return the same object.
    LookNodeInputs again;
    ASSERT_TRUE(t.lower(again, reason)) << reason;
    EXPECT_EQ(again.twist, inputs.twist);

    // A new graph has an empty cache, so the nearest axes are found here on the CPU rather than
    // left open as above.
    TwistGraph fresh(upright({3, 3}));
    const uint32_t g2 = fresh.g.add("guides", "Guides");
    fresh.g.link(g2, fresh.twist, 1);
    cacheGuides(fresh.g, g2, two);
    ASSERT_TRUE(fresh.lower(inputs, reason)) << reason;
    const std::vector<uint32_t>& nearest = *inputs.twist->strandAxes;
    // Four words per strand, the first being the axis: word 4 belongs to strand 1. Word 5 is a
    // float stored by its bits, hence the bit_cast.
    EXPECT_EQ(nearest[0], 0u);
    EXPECT_EQ(nearest[4], 1u);
    EXPECT_EQ(std::bit_cast<float>(nearest[5]), 1.0f);
    EXPECT_FALSE(fresh.lower(inputs, reason, {g2}));
    EXPECT_EQ(reason, "twist's axes are guides made for the run (the CPU's)");
}

TEST(RootInputsTest, TwistClumpsFromTheChannel) {
    auto strands = upright({2, 2, 2, 2});
    // The ids round to 2, 2, 7 and 2, so there are two clumps. The preview values below hide
    // strands 1 and 2, which leaves clump 0 with strands 0 and 3 and clump 1 with none.
    strands->addStrandChannel("clumpId", 0.0f) = {2.4f, 1.6f, 7.0f, 2.0f};
    strands->addStrandChannel("_preview", 1.0f) = {1.0f, 0.0f, 0.2f, 1.0f};
    TwistGraph t(strands);
    t.g.doc.graph.nodeOperator(t.twist).params().set("clumpChannel", std::string("clumpId"));
    LookNodeInputs inputs;
    std::string reason;
    ASSERT_TRUE(t.lower(inputs, reason)) << reason;
    const TwistInputs& in = *inputs.twist;
    EXPECT_EQ(in.axisCount, 2);
    // With clumps there is no table of guide axes; the pointer stays null.
    EXPECT_FALSE(in.axes);
    const std::vector<uint32_t>& axes = *in.strandAxes;
    EXPECT_EQ(axes[0], 0u);
    // Strand 1 is hidden and so not a member, but it still gets the axis of its clump.
    EXPECT_EQ(axes[4], 0u) << "1.6 rounds to 2 as 2.4 does";
    EXPECT_EQ(axes[8], 0xFFFFFFFFu) << "a clump of hidden strands has no members";
    EXPECT_EQ(axes[12], 0u);
    // Three offsets for the two clumps, then the members. Clump 0 has entries 0 to 2, which are
    // strands 0 and 3; clump 1 has 2 to 2, which is empty.
    EXPECT_EQ(*in.clumpMembers, (std::vector<int32_t>{0, 2, 2, 0, 3}));

    t.g.doc.graph.nodeOperator(t.twist).params().set("clumpChannel", std::string("region"));
    EXPECT_FALSE(t.lower(inputs, reason));
    EXPECT_EQ(reason, "twist: no axes, and no 'region' channel to find the clumps (the CPU's)");
}

} // namespace
} // namespace velloran::gpu
