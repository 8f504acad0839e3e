#include "gpu/lowerChain.h"

#include "gpu/planChainNodes.h"
#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;

// scatter (cached strands) -> noise -> gravity -> output
struct GravityChain {
    TestGraph g;
    LookChain chain;
    LookPlan plan;

    explicit GravityChain(bool cached) {
        const uint32_t scatter = g.add("scatter", "Scatter");
        const uint32_t noise = g.add("noise", "Noise");
        const uint32_t gravity = g.add("gravity", "Gravity");
        g.link(scatter, noise);
        g.link(noise, gravity);
        g.output(gravity);
        if (cached)
            g.cache(noise, gputest::upright({4, 3, 5}, 0.5f));
        std::string reason;
        EXPECT_TRUE(outputChain(g.doc, chain, reason)) << reason;
        EXPECT_TRUE(planChainNodes(g.doc, chain, {}, plan.nodes, reason)) << reason;
    }
};

TEST(LowerChainTest, KindsWithoutInputsLowerWithTheLongestInputStrand) {
    GravityChain c(true);
    LookInputs cache;
    LoweringInputs inputs;
    std::string reason;
    ASSERT_TRUE(lowerChain(cache, c.g.doc, c.chain, c.plan, inputs, reason)) << reason;
    ASSERT_EQ(c.plan.inputs.size(), 2u);
    EXPECT_EQ(c.plan.inputs[0].longest, 0.0f) << "Noise reads no longest strand";
    EXPECT_EQ(c.plan.inputs[1].longest, 2.0f);
    EXPECT_EQ(inputs.runNodes, (std::set<uint32_t>{c.g.id("noise"), c.g.id("gravity")}));
    const auto entry = cache.longestCache.at(c.g.id("gravity"));
    ASSERT_TRUE(lowerChain(cache, c.g.doc, c.chain, c.plan, inputs, reason)) << reason;
    EXPECT_EQ(cache.longestCache.at(c.g.id("gravity")), entry) << "reused for the same strands";

    TestGraph other;
    cache.longestCache[999] = nullptr;
    GravityChain again(true);
    ASSERT_TRUE(lowerChain(cache, again.g.doc, again.chain, again.plan, inputs, reason));
    EXPECT_EQ(cache.longestCache.count(999), 0u) << "another graph clears the cache";
    EXPECT_EQ(cache.graph, &again.g.doc);
}

TEST(LowerChainTest, AGravityWithoutEvaluatedInputIsRefused) {
    GravityChain c(false);
    LookInputs cache;
    LoweringInputs inputs;
    std::string reason;
    EXPECT_FALSE(lowerChain(cache, c.g.doc, c.chain, c.plan, inputs, reason));
    EXPECT_EQ(reason, "not evaluated");
    EXPECT_TRUE(c.plan.inputs.empty());
}

} // namespace
} // namespace velloran::gpu
