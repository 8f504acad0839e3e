/*
 * Checks how a Curl node's clump tables and a MeshCut node's mesh tree are built on the CPU from a
 * graph whose upstream results are planted by hand, with no GPU work. Both lowerings go through a
 * LookInputs cache that outlives the single call, so the tests call twice and compare shared
 * pointers to tell reuse from a rebuild. The remaining checks fix the table layout and the
 * handling of strands and nodes that have nothing to give.
 */
#include "gpu/CurlInputs.h"
#include "gpu/MeshCutInputs.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpuFixtures.h"
#include "graph/GraphNode.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;
using gputest::upright;

// The cache stays with the graph, so successive lower() calls on one CurlGraph can reuse each
// other's tables.
struct CurlGraph {
    TestGraph g;
    uint32_t start = g.add("start", "Scatter");
    uint32_t curl = g.add("curl", "Curl");
    LookInputs cache;
    LookNode node;

    explicit CurlGraph(std::shared_ptr<const StrandSet> strands) {
        g.link(start, curl);
        g.cache(start, std::move(strands));
        g.doc.graph.nodeOperator(curl).params().set("clumpChannel", std::string("clumpId"));
        node.kind = kindNumber(LookKind::Curl);
        node.node = curl;
        node.flags[2] = 1;
    }

    bool lower(LookNodeInputs& out, std::string& reason, const ScalpMesh* scalp = nullptr) {
        return lowerCurlClumps(cache, g.doc, node, scalp, out, reason);
    }
};

TEST(CurlMeshCutInputsTest, CurlClumpsFromTheClumpChannel) {
    auto strands = upright({3, 3, 3, 3, 1});
    // Ids round to the nearest integer: 2.4, 1.6 and 2.0 all become 2. Strand 2 is hidden by its
    // _preview value of 0, and strand 4 has a single point.
    strands->addStrandChannel("clumpId", 0.0f) = {2.4f, 1.6f, 5.0f, 2.0f, 9.0f};
    strands->addStrandChannel("_preview", 1.0f) = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    std::vector<StrandRoot>& roots = strands->roots.mutate(strands->arrayMutex);
    roots[0] = {0, 0.3f, 0.3f};
    roots[1] = {1, 0.3f, 0.3f};
    CurlGraph c(strands);
    LookNodeInputs out;
    std::string reason;
    const auto plane = brushtest::flatPlane();
    ASSERT_TRUE(c.lower(out, reason, plane.get())) << reason;
    const CurlInputs& in = *out.curl;
    EXPECT_EQ(in.clumpCount, 2u) << "2.4, 1.6 and 2 one clump; 5 hidden; a one-point strand none";
    EXPECT_EQ(*in.clumpOfStrand, (std::vector<uint32_t>{0, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu}));
    // Offsets first, one more than there are clumps, then the strands: 0, 3, 3 gives clump 0 the
    // entries 0 to 3 (strands 0, 1 and 3) and leaves clump 1 empty.
    EXPECT_EQ(*in.clumpMembers, (std::vector<uint32_t>{0, 3, 3, 0, 1, 3}));
    ASSERT_EQ(in.clumpData->size(), 2 * curlClumpWords);
    // The axis may point either way along y, hence the absolute value.
    EXPECT_NEAR(std::abs((*in.clumpData)[1]), 1.0f, 1e-6f) << "the plane's normal";
    for (std::size_t w = 4; w < 8; ++w)
        EXPECT_TRUE((*in.clumpData)[w] >= 0.0f && (*in.clumpData)[w] < 1.0f);
    EXPECT_EQ((*in.clumpData)[8], 0.0f) << "a clump without members has no axis";

    LookNodeInputs again;
    ASSERT_TRUE(c.lower(again, reason, plane.get())) << reason;
    // Equal pointers prove the cached tables were reused; an equal copy would fail here.
    EXPECT_EQ(again.curl, out.curl);
    c.node.seed = 7;
    ASSERT_TRUE(c.lower(again, reason, plane.get())) << reason;
    EXPECT_NE(again.curl, out.curl) << "another seed";
    EXPECT_NE((*again.curl->clumpData)[4], (*in.clumpData)[4]);
}

TEST(CurlMeshCutInputsTest, CurlClumpsWithoutClumps) {
    auto none = upright({3, 3});
    // A negative id puts a strand in no clump, which is valid input, unlike the absent channel
    // below.
    none->addStrandChannel("clumpId", -1.0f);
    CurlGraph c(none);
    LookNodeInputs out;
    std::string reason;
    ASSERT_TRUE(c.lower(out, reason)) << reason;
    EXPECT_EQ(out.curl->clumpCount, 0u);
    // With no clumps the closing offset still remains, so the table is not empty.
    EXPECT_EQ(*out.curl->clumpMembers, std::vector<uint32_t>{0});
    EXPECT_EQ(*out.curl->clumpOfStrand, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu}));

    CurlGraph missing(upright({3}));
    EXPECT_FALSE(missing.lower(out, reason));
    EXPECT_EQ(reason, "curl: coherence clump needs a Clump before it (no 'clumpId' channel)");
}

TEST(CurlMeshCutInputsTest, AMeshCutTreeIsMadeOncePerMesh) {
    TestGraph g;
    const uint32_t start = g.add("start", "Scatter");
    const uint32_t cut = g.add("cut", "MeshCut");
    g.link(start, cut);
    LookInputs cache;
    LookNodeInputs out;
    lowerMeshCut(cache, g.doc, cut, out);
    ASSERT_TRUE(out.meshCut);
    EXPECT_FALSE(out.meshCut->bvh) << "nothing connected";

    const uint32_t mesh = g.add("mesh", "Scalp");
    g.link(mesh, cut, 1);
    GraphNode& held = g.doc.graph.node(mesh);
    // No evaluation runs here, so the mesh node's result is planted by hand.
    held.cachedOutputs = {PortValue{brushtest::flatPlane()}};
    held.hasResult = true;
    // The same cache has already served this node without a mesh, and must now notice the new one.
    lowerMeshCut(cache, g.doc, cut, out);
    ASSERT_TRUE(out.meshCut->bvh);
    EXPECT_FALSE(out.meshCut->bvh->empty());
    LookNodeInputs again;
    lowerMeshCut(cache, g.doc, cut, again);
    EXPECT_EQ(again.meshCut, out.meshCut);
}

} // namespace
} // namespace velloran::gpu
