/*
 * Covers what an evaluation context offers to operators: inputs looked up by name through nested
 * GraphInputs, warnings gathered in a sink, and a hash of the settings. Inputs and sinks are
 * attached by raw pointer, so the tests keep them alive beside the context. The hash is checked
 * both by comparing contexts and against its exact byte sequence.
 */
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <thread>

namespace velloran {
namespace {

TEST(EvalContext, ReadsNamedInputsAndTheScalp) {
    auto scalp =
        std::make_shared<const ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                          std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    GraphInputs outer;
    outer.set("scalp", scalp, 3);
    GraphInputs inner;
    inner.parent = &outer;
    EvalContext context;
    EXPECT_FALSE(context.scalp());
    // Without inputs the lookup yields the first alternative of the port value, which stands for
    // no value.
    EXPECT_EQ(context.input("scalp").index(), 0u);
    context.inputs = &inner;
    EXPECT_EQ(context.scalp(), scalp.get());
    EXPECT_TRUE(samePortValue(context.input("scalp"), scalp));
    // The lookup stops at the nearest entry of that name, even if its value is an empty strands
    // pointer, so the parent's mesh is no longer reached.
    inner.set("scalp", std::shared_ptr<const StrandSet>(), 4);
    EXPECT_FALSE(context.scalp()) << "an inner entry without a mesh hides the outer one";
}

TEST(EvalContext, WarningsAreKeptOncePerScope) {
    EvalContext context;
    // With no sink attached the text is simply lost; it does not turn up in a sink attached later.
    context.warn("dropped: no sink");
    MessageSink outerSink;
    context.messages = &outerSink;
    {
        // The scope puts its own sink into the context and restores the outer one at its end,
        // passing nothing on. Empty texts and repeats are dropped, while first occurrences keep
        // their order.
        MessageScope scope(context);
        context.warn("affect is not applied");
        context.warn("");
        context.warn("affect is not applied");
        context.warn("second");
        EXPECT_EQ(scope.messages(), (std::vector<std::string>{"affect is not applied", "second"}));
    }
    EXPECT_EQ(context.messages, &outerSink);
    EXPECT_TRUE(outerSink.texts().empty());
}

TEST(ConcurrentEvalContext, WarningsFromManyThreadsKeepOneEntryEach) {
    MessageSink sink;
    EvalContext context;
    context.messages = &sink;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&context, t] {
            // Each thread goes through all ten texts from its own starting digit, so 1600 calls
            // must shrink to 10 entries.
            for (int i = 0; i < 200; ++i)
                context.warn("warning " + std::to_string((i + t) % 10));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(sink.texts().size(), 10u);
}

TEST(EvalContext, TheHashCoversDensityBudgetAndAScaleOtherThanOne) {
    EvalContext base;
    EvalContext unscaled = base;
    unscaled.scale = 1.0;
    // Time and the viewport flag must leave the hash alone, as must a scale of exactly 1.
    unscaled.time = 5.0;
    unscaled.viewport = true;
    EvalContext scaled = base;
    scaled.scale = 2.0;
    EvalContext denser = base;
    denser.density = 0.5f;
    EvalContext budget = base;
    budget.pointBudget = 1000.0;
    EXPECT_EQ(base.hash(), unscaled.hash());
    for (const EvalContext* other : {&scaled, &denser, &budget})
        EXPECT_NE(base.hash(), other->hash());
    const float density = 1.0f;
    const double none = 0.0;
    // Fixes the layout: from seed 0, the four bytes of the density, then the eight of the point
    // budget. A scale of 1 adds no bytes.
    EXPECT_EQ(base.hash(), hashRawBytes(hashRawBytes(0, &density, 4), &none, 8));
}

} // namespace
} // namespace velloran
