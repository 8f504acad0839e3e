/*
 * Checks what channelKept and visitChannel report about a strand channel "c" across a single step.
 * The fixture caches ready-made results for both nodes instead of evaluating them, so a test
 * chooses freely whether the step rewrote the channel. The blocks then vary the step's kind and
 * the last argument, because the same rewrite is judged differently from kind to kind.
 */
#include "gpu/FieldReads.h"

#include "gpu/LookKind.h"
#include "gpuFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;

// scatter -> one step of the kind whose result carries a new "c" strand channel when
// `rewrites`, else shares its input's.
struct OneRewrite {
    TestGraph g;
    std::vector<LookStep> steps;

    OneRewrite(const std::string& type, uint32_t kind, bool rewrites, int32_t level = -1) {
        const uint32_t scatter = g.add("scatter", "Scatter");
        const uint32_t node = g.add("n", type);
        g.link(scatter, node);
        auto in = gputest::upright({4, 3});
        in->strandChannels["c"].values.mutate(in->arrayMutex) = {1.0f, 2.0f};
        auto out = std::make_shared<StrandSet>(*in);
        // Up to here the copy carries the input's channel; the mutate call gives it values of its
        // own, {5, 2} against {1, 2}.
        if (rewrites)
            out->strandChannels["c"].values.mutate(out->arrayMutex)[0] = 5.0f;
        g.cache(scatter, in);
        g.cache(node, out);
        LookStep step;
        step.kind = kind;
        step.node = node;
        step.level = level;
        steps.push_back(step);
    }
};

TEST(FieldReadsTest, ChannelRulesPerStep) {
    {
        OneRewrite noise("Noise", 3, false);
        EXPECT_TRUE(channelKept(noise.g.doc, noise.steps, 1, "c", true));
        FieldReads reads;
        visitChannel(noise.g.doc, noise.steps, 1, "c", reads);
        EXPECT_FALSE(reads.changed);
    }
    {
        OneRewrite noise("Noise", 3, true);
        // After Noise a rewrite counts against the channel even with the last argument false; with
        // 0 steps to look at, nothing can have rewritten it.
        EXPECT_FALSE(channelKept(noise.g.doc, noise.steps, 1, "c", false));
        EXPECT_TRUE(channelKept(noise.g.doc, noise.steps, 0, "c", false)) << "no step before";
        EXPECT_TRUE(channelKept(noise.g.doc, noise.steps, 1, "", false));
    }
    {
        OneRewrite clump("Clump", 2, true);
        EXPECT_TRUE(channelKept(clump.g.doc, clump.steps, 1, "c", true));
    }
    {
        OneRewrite interpolate("Interpolate", 0, true);
        // For a rewrite by Interpolate the last argument decides: false keeps the channel, true
        // does not.
        EXPECT_TRUE(channelKept(interpolate.g.doc, interpolate.steps, 1, "c", false));
        EXPECT_FALSE(channelKept(interpolate.g.doc, interpolate.steps, 1, "c", true));
        FieldReads reads;
        visitChannel(interpolate.g.doc, interpolate.steps, 1, "c", reads);
        EXPECT_TRUE(reads.strandChannelRewritten);
        EXPECT_FALSE(reads.readsInfluence);
    }
    {
        OneRewrite flyaway("Flyaway", 8, true);
        FieldReads reads;
        visitChannel(flyaway.g.doc, flyaway.steps, 1, "c", reads);
        EXPECT_TRUE(reads.lost);
        EXPECT_TRUE(reads.changed);
    }
}

} // namespace
} // namespace velloran::gpu
