/*
 * Checks how a drag of node parameters, or a brush stroke, becomes a plan for the GPU, and when it
 * is refused with a text for the user. A groom is evaluated on the CPU first, because begin()
 * plans from the cached strands of the node just before the first dragged one; run() then tells
 * the engine what changed since its last upload. The preview keeps state between calls (the
 * refusal, the mapped values and the last uploaded start), so the order of calls within a test
 * matters.
 */
#include "gpu/DragPreview.h"

#include "RecordingEngine.h"
#include "gpu/plannerQueries.h"
#include "gpu/scaleDragValues.h"
#include "gpuFixtures.h"
#include "graph/GraphNode.h"
#include "graph/StrandChanges.h"
#include "guides/GuideHierarchy.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::chainText;
using gputest::EvaluatedGroom;
using gputest::NodeText;

const std::vector<NodeText> noiseWidth = {{"noise", "Noise"}, {"width", "Width"}};

// An evaluated groom with one preview over it. Successive begin() calls share the preview's state,
// which the tests on reuse depend on.
struct Previewed {
    EvaluatedGroom groom;
    DragPreview preview;

    explicit Previewed(const std::vector<NodeText>& nodes, bool interpolate = false)
        : groom(chainText(nodes, interpolate)) {}

    // The returned function refers to the groom's document, so it must not outlive this object. It
    // looks up the output's strands when called, not when made.
    DragPreview::ShownStrands shown() const {
        const GraphDocument& doc = groom.doc();
        return [&doc] { return cachedStrands(doc, doc.output); };
    }

    bool begin(const DragValues& values, LookRun& run, std::string& reason) {
        return preview.begin(groom.session, shown(), values, PlanMode::Drag, run, reason);
    }

    // Expects begin() to refuse and hands back its text. The expectation does not stop the test,
    // so the caller's comparison of the text still runs.
    std::string refusal(const DragValues& values) {
        LookRun run;
        std::string reason;
        EXPECT_FALSE(begin(values, run, reason));
        return reason;
    }
};

TEST(DragPreviewTest, ADragOfNoiseAndWidthPlansBothFromScatter) {
    Previewed p(noiseWidth);
    LookRun run;
    std::string reason;
    ASSERT_TRUE(p.begin({{"noise", {{"amplitude", 0.4}}}}, run, reason)) << reason;
    // Planning starts from the strands cached just before the dragged node, and takes in that node
    // and what follows it.
    EXPECT_EQ(run.chain.start, p.groom.id("scatter"));
    ASSERT_EQ(run.plan.nodes.size(), 2u);
    EXPECT_EQ(run.plan.nodes[0].kind, 3u);
    // The dragged value, a double, replaces the graph's own and reaches the plan as a float.
    EXPECT_EQ(run.plan.nodes[0].values[0], 0.4f);
    EXPECT_EQ(run.plan.nodes[1].kind, 5u);
    EXPECT_EQ(run.plan.inputs.size(), 2u);
    EXPECT_EQ(run.start, cachedStrands(p.groom.doc(), p.groom.id("scatter")));
    EXPECT_EQ(run.output, cachedStrands(p.groom.doc(), p.groom.doc().output));
    EXPECT_EQ(run.graph, &p.groom.doc());

    LookRun widthOnly;
    ASSERT_TRUE(p.begin({{"width", {{"width", 0.02}}}}, widthOnly, reason)) << reason;
    // Noise comes before the dragged width, so its cached result serves as the start and width
    // alone is planned.
    EXPECT_EQ(widthOnly.chain.start, p.groom.id("noise"));
    EXPECT_EQ(widthOnly.plan.nodes.size(), 1u);
}

TEST(DragPreviewTest, RefusalsOfTheDrag) {
    Previewed p(noiseWidth);
    EXPECT_EQ(p.refusal({{"scatter", {{"density", 5.0}}}}), "scatter.density is the CPU's");
    EXPECT_EQ(p.refusal({}), "no node of the drag is one the GPU runs");
    // The same noise drag is accepted in the test above; the edited hierarchy is what turns it
    // down.
    p.groom.session.setEditedHierarchy(std::make_shared<const GuideHierarchy>(), false);
    EXPECT_EQ(p.refusal({{"noise", {{"amplitude", 0.4}}}}), "a brush stroke is live");
}

TEST(DragPreviewTest, CpuOnlyNodesRefuseWithTheirTexts) {
    {
        // The dragged noise could run on the GPU, but a later node that cannot is enough to refuse
        // the whole drag.
        Previewed p({{"noise", "Noise"}, {"collide", "Collide", {{"method", "exact"}}}});
        EXPECT_EQ(p.refusal({{"noise", {{"amplitude", 0.4}}}}),
                  "collide asks the mesh at every point (method exact: the CPU's)");
    }
    {
        // The refusal goes by the strength of 0 in the evaluated graph, even though the drag would
        // raise it to 0.4.
        Previewed p({{"noise", "Noise"}, {"wind", "Wind", {{"strength", 0.0}}}});
        EXPECT_EQ(p.refusal({{"wind", {{"strength", 0.4}}}}),
                  "wind blows nowhere at its own strength, so its time is not kept (the CPU's)");
    }
}

TEST(DragPreviewTest, EachCpuOnlyVariantRefusesWithItsText) {
    struct Case {
        NodeText node;
        bool interpolate;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"gravity", "Gravity", {{"directionColorSet", "dirs"}}},
         false,
         "gravity takes its direction per strand (the CPU's)"},
        {{"smooth", "Smooth", {{"strength", {{"expression", "frame"}}}}},
         false,
         "smooth.strength reads the time or a map (the CPU's)"},
    };
    for (const Case& c : cases) {
        Previewed p({{"noise", "Noise"}, c.node}, c.interpolate);
        EXPECT_EQ(p.refusal({{"noise", {{"amplitude", 0.4}}}}), c.reason) << c.node.name;
    }
    // This variant needs guides wired into the Interpolate node with a parameter set on it, so the
    // whole graph text is replaced.
    Previewed shapeOnly({{"noise", "Noise"}}, true);
    shapeOnly.groom.session.setGraphText(
        gputest::graphText({{"scalp", "Scalp"},
                            {"scatter", "Scatter", {{"density", 20.0}}},
                            {"guides", "Guides"},
                            {"interpolate", "Interpolate", {{"take", "length"}}},
                            {"output", "Output"}},
                           {{"scalp", "scatter", "scalp"},
                            {"scatter", "interpolate"},
                            {"guides", "interpolate", "guides"},
                            {"scalp", "interpolate", "scalp"},
                            {"interpolate", "output"}},
                           "output"));
    // The new graph needs its own cached strands before a drag can be planned.
    shapeOnly.groom.evaluate();
    EXPECT_EQ(shapeOnly.refusal({{"interpolate", {{"limitDistance", 0.5}}}}),
              "interpolate takes the guides' length alone: the CPU's");
}

TEST(DragPreviewTest, TwoDragValuesOnUnchangedStrandsReadTheMappedValuesOnce) {
    // The expression gives amplitude a value per strand. The drags below change frequency alone,
    // so those values need not be read again.
    Previewed p({{"noise", "Noise", {{"amplitude", {{"expression", "u"}}}}}, {"width", "Width"}});
    LookRun first;
    LookRun second;
    std::string reason;
    ASSERT_TRUE(p.begin({{"noise", {{"frequency", 2.0}}}}, first, reason)) << reason;
    ASSERT_TRUE(p.begin({{"noise", {{"frequency", 3.0}}}}, second, reason)) << reason;
    EXPECT_EQ(first.plan.mapped.fields[0].slots[0].mode, 1u);
    // Equal stamps mean the second plan took over the first one's mapped values, so nothing has to
    // be read twice.
    EXPECT_EQ(first.plan.mapped.stamp, second.plan.mapped.stamp);
    EXPECT_EQ(first.plan.mapped.sources, second.plan.mapped.sources);
    EXPECT_EQ(first.plan.mapped.fields[0].slots[0].values,
              second.plan.mapped.fields[0].slots[0].values)
        << "the plans share the values";
    // After a reset the values are read anew and get a new stamp, although the strands are the
    // same.
    p.preview.reset();
    LookRun third;
    ASSERT_TRUE(p.begin({{"noise", {{"frequency", 3.0}}}}, third, reason)) << reason;
    EXPECT_NE(third.plan.mapped.stamp, first.plan.mapped.stamp);
}

TEST(DragPreviewTest, SceneScaleMultipliesUnitParams) {
    Previewed p(noiseWidth);
    DragValues values = {{"noise", {{"amplitude", 0.25}, {"frequency", 3.0}}}};
    scaleDragValues(p.groom.doc(), 1.0, values);
    EXPECT_EQ(std::get<double>(values["noise"]["amplitude"]), 0.25);
    // The values are scaled in place. Amplitude is a length, so 0.25 becomes 0.5 at scale 2, while
    // frequency must not simply double from 3 to 6.
    scaleDragValues(p.groom.doc(), 2.0, values);
    EXPECT_EQ(std::get<double>(values["noise"]["amplitude"]), 0.5);
    EXPECT_NE(std::get<double>(values["noise"]["frequency"]), 3.0 * 2.0);
}

TEST(DragPreviewTest, StrokeStates) {
    Previewed p(noiseWidth);
    std::string reason;
    // No edited hierarchy is set yet, so there is no stroke to follow. The failure leaves the
    // preview refused.
    EXPECT_FALSE(p.preview.beginStroke(p.groom.session, p.shown(), reason));
    EXPECT_EQ(reason, "the stroke does not shape guides");
    EXPECT_TRUE(p.preview.refused);
    reason = "kept";
    // While refused, beginStroke fails at once and leaves the reason as the caller had it, so one
    // stroke does not report again and again.
    EXPECT_FALSE(p.preview.beginStroke(p.groom.session, p.shown(), reason));
    EXPECT_EQ(reason, "kept") << "no new reason until stop";
    // stop() lifts the refusal, so the next attempt is judged afresh.
    p.preview.stop();
    p.groom.session.setEditedHierarchy(std::make_shared<const GuideHierarchy>(), false);
    EXPECT_FALSE(p.preview.beginStroke(p.groom.session, p.shown(), reason));
    // The stroke is live now, but this chain was built without an Interpolate node.
    EXPECT_EQ(reason, "the guides do not shape the strands through an Interpolate the GPU runs");

    p.preview.stop();
    p.preview.running = true;
    static const int otherParts = 0;
    // The address merely has to differ from the groom's own parts. It points at an int, so nothing
    // may read a PartLines through it.
    p.preview.partsStamp = reinterpret_cast<const PartLines*>(&otherParts);
    EXPECT_FALSE(p.preview.checkParts(p.groom.session, p.shown(), reason));
    EXPECT_EQ(reason, "the parts changed");
    EXPECT_FALSE(p.preview.running);
    EXPECT_TRUE(p.preview.refused);
}

TEST(DragPreviewTest, RunUploadsInFullAfterClearingTheRunState) {
    Previewed p(noiseWidth);
    LookRun run;
    std::string reason;
    ASSERT_TRUE(p.begin({{"noise", {{"amplitude", 0.4}}}}, run, reason)) << reason;
    test::RecordingEngine engine;
    // A null result stands for a full upload; a non-null one lists the strands that changed.
    EXPECT_EQ(p.preview.run(engine, run, nullptr, true), nullptr) << "the first upload is full";
    EXPECT_EQ(engine.strands, run.start);
    const auto same = p.preview.run(engine, run, nullptr, true);
    // The start is the one already uploaded, so the list exists but is empty.
    ASSERT_NE(same, nullptr);
    EXPECT_FALSE(same->all);
    EXPECT_TRUE(same->strands.empty());
    EXPECT_EQ(p.preview.run(engine, run, nullptr, false), nullptr) << "not partial";
    test::RecordingEngine empty;
    // The preview remembers an upload, but this engine never received it, so a partial update
    // would have nothing to build on.
    EXPECT_EQ(p.preview.run(empty, run, nullptr, true), nullptr) << "the engine holds nothing";
    p.preview.clearRunState();
    // A lastStart of 0 means no upload is remembered, which makes the next run full even on an
    // engine that holds the strands.
    EXPECT_EQ(p.preview.lastStart, 0u);
    EXPECT_EQ(p.preview.run(engine, run, nullptr, true), nullptr);
}

TEST(DragPreviewTest, RunPassesWhatTheLastEvaluationChanged) {
    gputest::TestGraph g;
    const uint32_t scatter = g.add("scatter", "Scatter");
    const std::shared_ptr<const StrandSet> strands = gputest::upright({4, 3, 5, 2, 2, 6});
    g.cache(scatter, strands);
    GraphNode& node = g.doc.graph.node(scatter);
    node.resultStamp = 10;
    LookRun run;
    // The run is filled in by hand, without begin(), so that the test controls the node's stamps
    // and changes.
    run.graph = &g.doc;
    run.chain.start = scatter;
    run.start = strands;
    DragPreview preview;
    test::RecordingEngine engine;
    EXPECT_EQ(preview.run(engine, run, nullptr, true), nullptr);
    const uint64_t fullUploads = engine.uploadCount;
    // What an evaluation that moved strands 2 and 5 leaves on the node.
    node.previousStamp = 10;
    // The first run saw stamp 10. With previousStamp at 10 and resultStamp at 11, the change list
    // covers exactly the step since that upload.
    node.resultStamp = 11;
    node.changes = {std::make_shared<const StrandChanges>(std::vector<uint32_t>{2, 5})};
    const auto changed = preview.run(engine, run, nullptr, true);
    ASSERT_NE(changed, nullptr);
    EXPECT_FALSE(changed->all);
    EXPECT_EQ(changed->strands, (std::vector<uint32_t>{2, 5}));
    // Stamp 11 has now been seen, so the same change list must not be reported a second time.
    const auto unchanged = preview.run(engine, run, nullptr, true);
    ASSERT_NE(unchanged, nullptr);
    EXPECT_TRUE(unchanged->strands.empty());
    EXPECT_FALSE(unchanged->all);
    // The StrandSet pointer stayed the same throughout, so even the run that reported strands 2
    // and 5 caused no new upload.
    EXPECT_EQ(engine.uploadCount, fullUploads) << "the very set already held is not sent again";
}

} // namespace
} // namespace velloran::gpu
