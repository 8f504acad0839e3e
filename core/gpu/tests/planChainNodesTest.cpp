/*
 * Checks how planChainNodes turns the steps of a LookChain into LookNodes, with dragged values
 * laid over the parameters stored in the graph. Some tests build a one-step chain by hand through
 * OneStep; others evaluate a groom from text and let outputChain find the chain first. Both the
 * planned fields and the refusals are checked, the latter by their exact reason text. A refusal
 * marks a case that the preview leaves to the CPU.
 */
#include "gpu/planChainNodes.h"

#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::chainText;
using gputest::EvaluatedGroom;
using gputest::NodeText;
using gputest::TestGraph;
using nlohmann::json;

// A chain of one step of the kind on a fresh node of the type with these params.
struct OneStep {
    TestGraph g;
    LookChain chain;
    uint32_t node = 0;

    // Integers in the JSON are stored as doubles, since anything that is neither a string nor a
    // boolean takes the last branch. Maps cannot be given this way; tests that need one set it on
    // the operator afterwards.
    OneStep(const std::string& type, uint32_t kind, const json& params = json::object()) {
        node = g.add("n", type);
        ParamSet& set = g.doc.graph.nodeOperator(node).params();
        for (const auto& [name, value] : params.items()) {
            if (value.is_string())
                set.set(name, value.get<std::string>());
            else if (value.is_boolean())
                set.set(name, value.get<bool>());
            else
                set.set(name, value.get<double>());
        }
        LookStep step;
        step.kind = kind;
        step.node = node;
        chain.steps.push_back(step);
    }

    bool plan(const DragValues& values, std::vector<LookNode>& nodes, std::string& reason) {
        return planChainNodes(g.doc, chain, values, nodes, reason);
    }
};

// A failed plan is recorded by EXPECT_TRUE without stopping the test, so an empty result falls
// back to a default node instead of calling front() on an empty vector.
LookNode planned(OneStep& one, const DragValues& values = {}) {
    std::vector<LookNode> nodes;
    std::string reason;
    EXPECT_TRUE(one.plan(values, nodes, reason)) << reason;
    return nodes.empty() ? LookNode{} : nodes.front();
}

// The list starts with one node so that the size check shows a refused plan neither clears it nor
// appends to it.
std::string refused(OneStep& one, const DragValues& values) {
    std::vector<LookNode> nodes = {LookNode{}};
    std::string reason;
    EXPECT_FALSE(one.plan(values, nodes, reason));
    EXPECT_EQ(nodes.size(), 1u);
    return reason;
}

// Amplitude comes from the graph and frequency from the drag, so both sources reach the same node.
// The octave count 2.7 is cut to 2, not rounded to 3. The scatter is the start of the chain and
// not a step, which leaves two nodes, and input 0 makes the width read the noise.
TEST(PlanChainNodesTest, ScatterNoiseWidthPlansKindsThreeAndFive) {
    EvaluatedGroom groom(chainText(
        {{"noise", "Noise", {{"amplitude", 0.25}, {"octaves", 2.7}}}, {"width", "Width"}}, false));
    LookChain chain;
    std::string reason;
    ASSERT_TRUE(outputChain(groom.doc(), chain, reason)) << reason;
    EXPECT_EQ(chain.start, groom.id("scatter"));
    std::vector<LookNode> nodes;
    ASSERT_TRUE(
        planChainNodes(groom.doc(), chain, {{"noise", {{"frequency", 3.0}}}}, nodes, reason))
        << reason;
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].kind, 3u);
    EXPECT_EQ(nodes[0].values[0], 0.25f);
    EXPECT_EQ(nodes[0].values[1], 3.0f);
    EXPECT_EQ(nodes[0].flags[0], 2u);
    EXPECT_TRUE(nodes[0].hasRamp);
    EXPECT_EQ(nodes[1].kind, 5u);
    EXPECT_EQ(nodes[1].input, 0);
    EXPECT_FALSE(nodes[1].affectUsed);
}

// Dragged seeds arrive as doubles: 7.9 is truncated to 7, while 1e30 fits no integer and is
// refused. A clump that picks its own centers refuses a dragged seed of 3 but accepts 0.
TEST(PlanChainNodesTest, SeedsAndMaps) {
    {
        OneStep noise("Noise", 3);
        EXPECT_EQ(refused(noise, {{"n", {{"seed", 1e30}}}}), "n.seed: out of range for an integer");
        EXPECT_EQ(planned(noise, {{"n", {{"seed", 7.9}}}}).seed, 7u);
    }
    {
        OneStep clump("Clump", 2, {{"centersFrom", "pick"}});
        EXPECT_EQ(refused(clump, {{"n", {{"seed", 3.0}}}}),
                  "n picks its own centers by its seed (the CPU's)");
        EXPECT_EQ(planned(clump, {{"n", {{"seed", 0.0}}}}).seed, 0u);
    }
    {
        OneStep noise("Noise", 3);
        MapRef map;
        map.kind = MapSource::expression;
        map.source = "u";
        // The map replaces the plain number, so a drag on the same parameter is refused. Without a
        // drag the plan succeeds and the node carries the constant 1 for the amplitude.
        noise.g.doc.graph.nodeOperator(noise.node).params().set("amplitude", map);
        EXPECT_EQ(refused(noise, {{"n", {{"amplitude", 0.5}}}}),
                  "n.amplitude holds a map: a number dragged over it is the CPU's");
        EXPECT_EQ(planned(noise).values[0], 1.0f);
    }
}

// The step count of Smooth grows as the scale falls: 8 at 1, 16 at 0.25, and 128 at 0, where the
// plan must still give a finite count.
TEST(PlanChainNodesTest, KindFields) {
    for (const auto& [scale, steps] :
         std::vector<std::pair<double, uint32_t>>{{0.0, 128}, {1.0, 8}, {0.25, 16}}) {
        OneStep smooth("Smooth", 20);
        EXPECT_EQ(planned(smooth, {{"n", {{"scale", scale}}}}).flags[0], steps) << scale;
    }
    {
        OneStep collide(
            "Collide", 9,
            {{"method", "field"}, {"maxDepth", 0.1}, {"softness", 0.05}, {"offset", 0.1}});
        // The expected value is 0.15 widened by a thousandth and then by 1e-6, about 0.150151. It
        // is worked out in double and narrowed last, because the comparison is exact.
        EXPECT_EQ(planned(collide).values[2], float(0.15 * 1.001 + 1e-6));
        OneStep exact("Collide", 9, {{"method", "exact"}});
        EXPECT_EQ(refused(exact, {}), "n asks the mesh at every point (method exact: the CPU's)");
    }
    {
        OneStep transform("Transform", 17);
        // This flag is 1 for the untouched transform and drops to 0 either when the scale holds a
        // map or when a translation is dragged. The drag is tried on a fresh node so that the map
        // cannot be what clears it.
        EXPECT_EQ(planned(transform).flags[1], 1u);
        MapRef map;
        map.kind = MapSource::expression;
        map.source = "u";
        transform.g.doc.graph.nodeOperator(transform.node).params().set("scale", map);
        EXPECT_EQ(planned(transform).flags[1], 0u);
        OneStep moved("Transform", 17);
        EXPECT_EQ(planned(moved, {{"n", {{"translate", Vec3f{0, 1, 0}}}}}).flags[1], 0u);
    }
    {
        OneStep noise("Noise", 3, {{"affect", 0.5}});
        const LookNode node = planned(noise);
        EXPECT_TRUE(node.affectUsed);
        EXPECT_EQ(node.affect, 0.5f);
    }
}

// These kinds need state kept with the node's evaluated result, and a bare OneStep has none, so
// each row must be refused with a reason naming what is absent.
TEST(PlanChainNodesTest, KindsWithoutTheirKeptStateRefuse) {
    struct Case {
        std::string type;
        uint32_t kind;
        json params;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"Jiggle", 25, json::object(), "n keeps no scalp motion for its result"},
        {"Part",
         6,
         {{"partsFrom", "auto"}},
         "n keeps no parts found in the hair's flow for its result"},
        {"Wind", 10, json::object(), "n keeps no time for its result"},
        {"Wet", 2, {{"wetness", 0.5}}, "n keeps no levels for its result"},
    };
    for (const Case& c : cases) {
        OneStep one(c.type, c.kind, c.params);
        // A Wet step also has to say which of its levels it stands for; the first one is enough to
        // reach the check on the kept levels.
        if (c.type == "Wet")
            one.chain.steps[0].level = 0;
        EXPECT_EQ(refused(one, {}), c.reason) << c.type;
    }
}

// A strand of n segments has n + 1 points, so 63 segments give exactly 64 points and pass, while
// 64 segments give 65 and are refused. The accepted node carries the point count in its first
// flag.
TEST(PlanChainNodesTest, InterpolateTakesStrandsOfUpTo64Points) {
    for (const auto& [segments, accepted] :
         std::vector<std::pair<int, bool>>{{63, true}, {64, false}}) {
        const std::string text =
            gputest::graphText({{"scalp", "Scalp"},
                                {"scatter", "Scatter", {{"density", 5.0}}},
                                {"resample", "Resample", {{"segments", segments}}},
                                {"guides", "Guides"},
                                {"interpolate", "Interpolate"},
                                {"output", "Output"}},
                               {{"scalp", "scatter", "scalp"},
                                {"scatter", "resample"},
                                {"resample", "interpolate"},
                                {"guides", "interpolate", "guides"},
                                {"scalp", "interpolate", "scalp"},
                                {"interpolate", "output"}},
                               "output");
        EvaluatedGroom groom(text);
        LookChain chain;
        std::string reason;
        ASSERT_TRUE(outputChain(groom.doc(), chain, reason)) << reason;
        std::vector<LookNode> nodes;
        EXPECT_EQ(planChainNodes(groom.doc(), chain, {}, nodes, reason), accepted) << segments;
        if (accepted) {
            ASSERT_EQ(nodes.size(), 1u);
            EXPECT_EQ(nodes[0].flags[0], 64u);
        } else {
            EXPECT_EQ(reason, "interpolate: strands of more than 64 points are the CPU's");
        }
    }
}

// With a strength of 0 in the graph no time is kept for the wind. Dragging the gust still plans,
// since the strength stays 0, but a strength dragged to 0.5 would need that time and is refused.
TEST(PlanChainNodesTest, WindAtZeroStrengthRefusesOnlyADraggedStrength) {
    EvaluatedGroom groom(chainText({{"wind", "Wind", {{"strength", 0.0}}}}, false));
    LookChain chain;
    std::string reason;
    ASSERT_TRUE(outputChain(groom.doc(), chain, reason)) << reason;
    std::vector<LookNode> nodes;
    EXPECT_TRUE(planChainNodes(groom.doc(), chain, {{"wind", {{"gust", 0.5}}}}, nodes, reason))
        << reason;
    EXPECT_FALSE(
        planChainNodes(groom.doc(), chain, {{"wind", {{"strength", 0.5}}}}, nodes, reason));
    EXPECT_EQ(reason,
              "wind blows nowhere at its own strength, so its time is not kept (the CPU's)");
}

// The list starts with a stale node to show that a successful plan replaces the contents, even
// when there is nothing to plan.
TEST(PlanChainNodesTest, AnEmptyChainPlansNothing) {
    TestGraph g;
    std::vector<LookNode> nodes = {LookNode{}};
    std::string reason;
    EXPECT_TRUE(planChainNodes(g.doc, LookChain{}, {}, nodes, reason));
    EXPECT_TRUE(nodes.empty());
}

} // namespace
} // namespace velloran::gpu
