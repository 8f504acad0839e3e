/*
 * Builds small node graphs, has walkChain turn each into a list of steps for the GPU, and checks
 * the steps, the start node and the refusal text. The steps run in order and name their inputs by
 * index into the same list, with -1 standing for the start node's strands. Tests go through walked
 * when the walk must succeed and through refusal when it must fail, and both begin at the
 * document's output. The later tests pass a finished chain on to cutChain, firstDraggedStep and
 * firstStepMadeFrom, which work on its step indices.
 */
#include "gpu/chainWalk.h"

#include "gpu/LookKind.h"
#include "gpuFixtures.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;

// The expected form of one step, with the node given by its text name because the numeric id is
// known only once the graph is built. In input and input2 a value from 0 up is the index of an
// earlier step, and -1 means the start strands or, for input2 of a step with one input, nothing.
struct StepView {
    uint32_t kind;
    std::string node;
    int64_t input;
    int64_t input2;
    int32_t level;
    bool limited;
};

void expectSteps(const TestGraph& g, const LookChain& chain, const std::vector<StepView>& want) {
    // The count is asserted before the loop, since a shorter chain would be indexed past its end.
    // The assertion leaves only this helper, so the calling test goes on after a mismatch.
    ASSERT_EQ(chain.steps.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const LookStep& step = chain.steps[i];
        EXPECT_EQ(step.kind, want[i].kind) << i;
        EXPECT_EQ(step.node, g.id(want[i].node)) << i;
        EXPECT_EQ(step.input, want[i].input) << i;
        EXPECT_EQ(step.input2, want[i].input2) << i;
        EXPECT_EQ(step.level, want[i].level) << i;
        EXPECT_EQ(step.limited, want[i].limited) << i;
    }
}

// A refused graph fails the test with its reason, yet the chain is still returned and the caller's
// own checks run on it.
LookChain walked(const TestGraph& g) {
    LookChain chain;
    std::string reason;
    EXPECT_TRUE(walkChain(g.doc, g.doc.output, chain, reason)) << reason;
    return chain;
}

std::string refusal(const TestGraph& g) {
    LookChain chain;
    std::string reason;
    EXPECT_FALSE(walkChain(g.doc, g.doc.output, chain, reason));
    // A refused walk must leave no steps behind, so that a caller cannot run half a chain by
    // mistake.
    EXPECT_TRUE(chain.steps.empty());
    return reason;
}

TEST(ChainWalkTest, InterpolateThenNoiseStartAtScatter) {
    TestGraph g;
    const uint32_t scatter = g.add("scatter", "Scatter");
    const uint32_t guides = g.add("guides", "Guides");
    const uint32_t interpolate = g.add("interpolate", "Interpolate");
    g.link(scatter, interpolate, 0);
    g.link(guides, interpolate, 1);
    const uint32_t noise = g.add("noise", "Noise");
    g.link(interpolate, noise);
    const uint32_t output = g.output(noise);
    const LookChain chain = walked(g);
    // With guides linked to input 1 the Interpolate itself becomes step 0, so the strands it
    // starts from are the Scatter's. The noise then reads step 0. The output node adds no step and
    // is listed in passThrough instead.
    EXPECT_EQ(chain.start, scatter);
    EXPECT_EQ(chain.output, output);
    EXPECT_EQ(chain.passThrough, std::vector<uint32_t>{output});
    expectSteps(g, chain, {{0, "interpolate", -1, -1, -1, false}, {3, "noise", 0, -1, -1, false}});
}

TEST(ChainWalkTest, AnInterpolateWithoutGuidesIsTheStart) {
    TestGraph g;
    const uint32_t scatter = g.add("scatter", "Scatter");
    const uint32_t interpolate = g.add("interpolate", "Interpolate");
    g.link(scatter, interpolate, 0);
    const uint32_t noise = g.add("noise", "Noise");
    g.link(interpolate, noise);
    g.output(noise);
    // Only input 0 is linked here. The walk stops at the Interpolate and takes its result as the
    // start, where the test above went on to the Scatter.
    EXPECT_EQ(walked(g).start, interpolate);
}

TEST(ChainWalkTest, RefusalTexts) {
    {
        TestGraph g;
        // The script node has a text of its own that adds the reason in brackets. The Scatter in
        // the next block gets the plain form of the same sentence.
        g.output(g.add("script", "Script"));
        EXPECT_EQ(refusal(g), "the graph ends with Script, which the GPU does not run (a script "
                              "node runs on the CPU)");
    }
    {
        TestGraph g;
        g.output(g.add("scatter", "Scatter"));
        EXPECT_EQ(refusal(g), "the graph ends with Scatter, which the GPU does not run");
    }
    {
        TestGraph g;
        g.output(g.add("noise", "Noise"));
        EXPECT_EQ(refusal(g), "node 'noise' has no input");
    }
    {
        TestGraph g;
        EXPECT_EQ(refusal(g), "no output");
    }
    {
        TestGraph g;
        uint32_t last = g.add("scatter", "Scatter");
        // All 300 noise nodes are bypassed, so none of them can become a step. The walk is refused
        // although a Scatter stands at the far end of the links.
        for (int i = 0; i < 300; ++i) {
            const uint32_t noise = g.add("noise" + std::to_string(i), "Noise");
            g.doc.graph.setBypass(noise, true);
            g.link(last, noise);
            last = noise;
        }
        g.output(last);
        EXPECT_EQ(refusal(g), "no node feeds the GPU's");
    }
}

TEST(ChainWalkTest, AWetNodeGivesOneClumpStepPerLevel) {
    TestGraph g;
    const uint32_t scatter = g.add("scatter", "Scatter");
    const uint32_t wet = g.add("wet", "Wet");
    // Three levels expand one node into three steps of kind 2 with levels 0, 1 and 2. Each reads
    // the one before it, so the inputs run -1, 0, 1.
    g.doc.graph.nodeOperator(wet).params().set("levels", 3LL);
    g.doc.graph.nodeOperator(wet).params().set("wetness", 0.5);
    g.link(scatter, wet);
    g.output(wet);
    expectSteps(
        g, walked(g),
        {{2, "wet", -1, -1, 0, false}, {2, "wet", 0, -1, 1, false}, {2, "wet", 1, -1, 2, false}});
}

TEST(ChainWalkTest, TheSecondMergeIsTheStartAndTheStepsBetweenAreLimited) {
    TestGraph g;
    const uint32_t scatter = g.add("scatter", "Scatter");
    const uint32_t other = g.add("other", "Scatter");
    const uint32_t first = g.add("first", "Merge");
    // The node "other" feeds input 1 of both merges. It appears in no step: the chain follows
    // input 0, and the step of the second merge has input2 at -1.
    g.link(scatter, first, 0);
    g.link(other, first, 1);
    const uint32_t noise = g.add("noise", "Noise");
    g.link(first, noise);
    const uint32_t second = g.add("second", "Merge");
    g.link(noise, second, 0);
    g.link(other, second, 1);
    const uint32_t length = g.add("length", "Length");
    g.link(second, length);
    g.output(length);
    const LookChain chain = walked(g);
    // Of two merges in a row only the later one becomes a step, and the earlier one supplies the
    // start strands. The noise between them is limited, because it works on input 0 of the second
    // merge and not on the strands that merge adds. From the merge onwards the steps are not
    // limited.
    EXPECT_EQ(chain.start, first);
    expectSteps(g, chain,
                {{3, "noise", -1, -1, -1, true},
                 {27, "second", 0, -1, -1, false},
                 {1, "length", 1, -1, -1, false}});
}

// scatter -> noise -> (a: length, b: gravity) -> blend -> output
TestGraph blendGraph(bool commonIsStart) {
    // With commonIsStart the noise is left out, so both branches hang directly on the Scatter and
    // the node they share is the start, not a step.
    TestGraph g;
    uint32_t common = g.add("scatter", "Scatter");
    if (!commonIsStart) {
        const uint32_t noise = g.add("noise", "Noise");
        g.link(common, noise);
        common = noise;
    }
    const uint32_t length = g.add("length", "Length");
    const uint32_t gravity = g.add("gravity", "Gravity");
    g.link(common, length);
    g.link(common, gravity);
    const uint32_t blend = g.add("blend", "Blend");
    g.link(length, blend, 0);
    g.link(gravity, blend, 1);
    g.output(blend);
    return g;
}

TEST(ChainWalkTest, ABlendRunsBranchAThenBranchBThenItself) {
    const TestGraph g = blendGraph(false);
    const LookChain chain = walked(g);
    EXPECT_EQ(chain.start, g.id("scatter"));
    // The shared noise is listed once, as step 0, and both branches read it. The blend comes last
    // because it needs both results: input is 1 for branch a and input2 is 2 for branch b.
    expectSteps(g, chain,
                {{3, "noise", -1, -1, -1, false},
                 {1, "length", 0, -1, -1, false},
                 {7, "gravity", 0, -1, -1, false},
                 {11, "blend", 1, 2, -1, false}});
}

TEST(ChainWalkTest, ABranchWithAWidthNodeLeavesTheBlendToTheCpu) {
    TestGraph g = blendGraph(false);
    const uint32_t width = g.add("width", "Width");
    const uint32_t gravity = g.id("gravity");
    g.link(gravity, width);
    // Input 1 of the blend was linked to gravity by blendGraph and is linked again here, which
    // puts the Width between the two. The whole blend is then refused, not just that branch.
    g.link(width, g.id("blend"), 1);
    EXPECT_EQ(refusal(g), "the graph ends with Blend, which the GPU does not run");
}

TEST(ChainWalkTest, CutChain) {
    {
        const TestGraph g = blendGraph(true);
        const LookChain chain = walked(g);
        expectSteps(g, chain,
                    {{1, "length", -1, -1, -1, false},
                     {7, "gravity", -1, -1, -1, false},
                     {11, "blend", 0, 1, -1, false}});
        // Cutting before step 1 would drop step 0, which the blend still reads as its first input.
        // Nothing can be cut, so the chain comes back with the same steps and start.
        const LookChain cut = cutChain(g.doc, chain, 1);
        EXPECT_TRUE(cut.sameSteps(chain));
        EXPECT_EQ(cut.start, chain.start);
    }
    {
        const TestGraph g = blendGraph(false);
        const LookChain chain = walked(g);
        // Here step 0 is the noise that both branches share, so its node can become the new start.
        // The remaining indices drop by one: input 0 of the branches turns into -1, and the
        // blend's 1 and 2 turn into 0 and 1.
        const LookChain cut = cutChain(g.doc, chain, 1);
        EXPECT_EQ(cut.start, g.id("noise"));
        EXPECT_EQ(cut.passThrough, chain.passThrough);
        expectSteps(g, cut,
                    {{1, "length", -1, -1, -1, false},
                     {7, "gravity", -1, -1, -1, false},
                     {11, "blend", 0, 1, -1, false}});
    }
}

TEST(ChainWalkTest, FirstDraggedStep) {
    const TestGraph g = blendGraph(false);
    const LookChain chain = walked(g);
    // Gravity is step 2, after the noise and the length. A dragged node that is the start, or that
    // is not in the graph, gives -1 because no step belongs to it.
    EXPECT_EQ(firstDraggedStep(g.doc, chain, {{"gravity", {{"strength", 0.5}}}}), 2);
    EXPECT_EQ(firstDraggedStep(g.doc, chain, {{"scatter", {{"density", 5.0}}}}), -1);
    EXPECT_EQ(firstDraggedStep(g.doc, chain, {{"nobody", {{"x", 1.0}}}}), -1);
    // This asks for the first step that reads a node's result, not for the node's own step. The
    // Scatter has no step, but the noise at index 0 is made from it.
    EXPECT_EQ(firstStepMadeFrom(g.doc, chain, {g.id("scatter")}), 0);
}

} // namespace
} // namespace velloran::gpu
