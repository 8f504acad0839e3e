/*
 * Tests which nodes Graph runs again after a change, which hand their input on, which redo just
 * the changed strands, and what a failure reports. Small graphs are built in the GraphEvaluation
 * fixture; IncrementalChain extends it with a chain that is already evaluated once, so later edits
 * have earlier results to build on. The checks read the counters, result stamps and runKinds that
 * Graph records. There, "incremental 3" means a partial run with 3 changed strands, "full 3" a
 * full run whose changes are known to be 3 strands, and a bare "full" one whose changes are not
 * known.
 */
#include "graph/Graph.h"

#include "GraphTestOperators.h"
#include "graph/evaluationSwitches.h"
#include "guides/GuideSet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::op;
using graphtest::thrownMessage;

class GraphEvaluation : public ::testing::Test {
protected:
    void SetUp() override { graphtest::registerTestTypes(); }

    // A snapshot of the result stamp of each node, to compare before and after an evaluation. A
    // node without a result has stamp 0.
    std::map<uint32_t, uint64_t> stamps() const {
        std::map<uint32_t, uint64_t> out;
        for (const uint32_t id : graph.nodeIds())
            out[id] = graph.lastResultInfo(id);
        return out;
    }

    Graph graph;
    EvalContext context;
};

// Strands of one node of a graph evaluated from scratch, for comparing incremental results.
uint64_t freshContentHash(const Graph& graph, uint32_t id) {
    // A copy brings the held results with it, so the cache has to be cleared or the hash would
    // come from the very result under test. The default context means this suits graphs that do
    // not depend on time or inputs.
    Graph fresh = graph.copy();
    fresh.clearCache();
    return fresh.evaluateStrands(id, EvalContext{})->contentHash();
}

TEST_F(GraphEvaluation, HeldResultsAreReusedAndOnlyChangedNodesRun) {
    const uint32_t source = graph.addNode("Source");
    const uint32_t middle = graph.addNode("Offset");
    const uint32_t last = graph.addNode("Offset");
    const uint32_t aside = graph.addNode("Offset");
    graph.connect(source, middle, 0);
    graph.connect(middle, last, 0);
    // This node shares the source but is not asked for, so it must not run at any point in the
    // test.
    graph.connect(source, aside, 0);

    const auto first = graph.evaluateStrands(last, context);
    ASSERT_TRUE(first);
    EXPECT_EQ(graph.nodeEvaluations, 3u);
    EXPECT_EQ(first->strandPoints(1)[0].x, 3.0f); // strand 1 starts at x 1, moved twice by 1
    const auto held = stamps();

    // Compares pointers, so this asks for the very same held object and not just for equal
    // strands.
    EXPECT_EQ(graph.evaluateStrands(last, context), first);
    EXPECT_EQ(graph.nodeEvaluations, 3u);
    EXPECT_EQ(stamps(), held);

    // Changing middle makes middle and last run again, taking the count from 3 to 5, while source
    // keeps its result and its stamp.
    graph.nodeOperator(middle).params().set("amount", 5.0);
    // The own key is taken before the run and must be the same after it: last runs again because
    // its input changed, not because its own settings did.
    const uint64_t ownKey = graph.nodeConst(last).ownKey;
    graph.evaluate(last, context);
    EXPECT_EQ(graph.nodeEvaluations, 5u);
    EXPECT_EQ(op<graphtest::SourceOp>(graph.nodeOperator(source)).fullRuns, 1);
    EXPECT_EQ(op<graphtest::OffsetOp>(graph.nodeOperator(aside)).fullRuns, 0);
    EXPECT_EQ(graph.lastResultInfo(source), held.at(source));
    EXPECT_NE(graph.lastResultInfo(middle), held.at(middle));
    EXPECT_EQ(graph.nodeConst(last).ownKey, ownKey);
    // A node remembers the stamp of the result it replaced, which is how a reader can tell that it
    // is one step behind.
    EXPECT_EQ(graph.nodeConst(middle).previousStamp, held.at(middle));
}

TEST_F(GraphEvaluation, SkippedNodesPassTheirInputOn) {
    const uint32_t source = graph.addNode("Source");
    const uint32_t renderOnly = graph.addNode("Offset");
    const uint32_t unfed = graph.addNode("Offset");
    const uint32_t none = graph.addNode("Offset");
    graph.connect(source, renderOnly, 0);
    graph.connect(source, none, 0);
    // Three ways to the same question: a render-only node with an input, a render-only node
    // without one, and a node whose affect is 0. In the viewport the first and third hand their
    // input on and do not run.
    graph.setEvaluationMode(renderOnly, EvaluationMode::renderOnly);
    graph.setEvaluationMode(unfed, EvaluationMode::renderOnly);
    graph.nodeOperator(none).params().set("affect", 0.0);
    context.viewport = true;

    const PortValue input = graph.evaluate(source, context);
    EXPECT_TRUE(samePortValue(graph.evaluate(renderOnly, context), input));
    EXPECT_EQ(graph.runKinds.at(renderOnly), "bypass");
    EXPECT_TRUE(samePortValue(graph.evaluate(none, context), input));
    EXPECT_EQ(graph.runKinds.at(none), "bypass");
    // Nothing to pass on: the node runs.
    graph.evaluate(unfed, context);
    EXPECT_EQ(graph.runKinds.at(unfed), "full");
    EXPECT_EQ(op<graphtest::OffsetOp>(graph.nodeOperator(unfed)).fullRuns, 1);
    EXPECT_EQ(op<graphtest::OffsetOp>(graph.nodeOperator(renderOnly)).fullRuns, 0);

    // Outside the viewport the render-only node has to run, so the value it passed on before must
    // not be reused as its result.
    context.viewport = false;
    EXPECT_FALSE(samePortValue(graph.evaluate(renderOnly, context), input));
    EXPECT_EQ(op<graphtest::OffsetOp>(graph.nodeOperator(renderOnly)).fullRuns, 1);
}

TEST_F(GraphEvaluation, PartialAffectBlendsOrWarns) {
    const uint32_t source = graph.addNode("Source");
    const uint32_t half = graph.addNode("Offset");
    const uint32_t thinning = graph.addNode("Offset");
    graph.connect(source, half, 0);
    graph.connect(source, thinning, 0);
    graph.nodeOperator(half).params().set("amount", 2.0);
    graph.nodeOperator(half).params().set("affect", 0.5);
    graph.nodeOperator(thinning).params().set("affect", 0.5);
    graph.nodeOperator(thinning).params().set("drop", 1LL);

    const auto blended = graph.evaluateStrands(half, context);
    // Strand 2 starts at x 2. The full move would take it to 4, and an affect of 0.5 goes half the
    // way, to 3.
    EXPECT_EQ(blended->strandPoints(2)[0].x, 3.0f);
    EXPECT_EQ(graph.notes.count(half), 0u);

    // With drop set the output no longer matches the input strand for strand, so there is nothing
    // to blend between. The node's output is used as it is and a note tells the user.
    const auto kept = graph.evaluateStrands(thinning, context);
    EXPECT_EQ(kept->strandCount(), 3u);
    EXPECT_EQ(graph.notes.at(thinning),
              "affect is not applied: this node changes how many strands or points there are");
    // A later clean run clears the note.
    graph.nodeOperator(thinning).params().set("affect", 1.0);
    graph.evaluate(thinning, context);
    EXPECT_EQ(graph.notes.count(thinning), 0u);
}

TEST_F(GraphEvaluation, AnExpressionAffectFollowsTheTime) {
    const uint32_t source = graph.addNode("Source");
    const uint32_t offset = graph.addNode("Offset");
    graph.connect(source, offset, 0);
    graph.nodeOperator(offset).params().set("amount", 2.0);
    // The affect is an expression here and not a number, so the node's result depends on the
    // context's time although no param changes.
    MapRef byTime;
    byTime.kind = MapSource::expression;
    byTime.source = "time";
    graph.nodeOperator(offset).params().set("affect", byTime);

    context.time = 0.5;
    // The affect equals the time. Strand 2 starts at 2 and the amount is 2, so time 0.5 gives 2 +
    // 0.5 * 2 = 3 and time 0.25, below, gives 2.5.
    EXPECT_EQ(graph.evaluateStrands(offset, context)->strandPoints(2)[0].x, 3.0f);
    const int runs = op<graphtest::OffsetOp>(graph.nodeOperator(offset)).fullRuns;
    // At the same time the held result still applies, so the run count stays put until the time
    // changes.
    graph.evaluate(offset, context);
    EXPECT_EQ(op<graphtest::OffsetOp>(graph.nodeOperator(offset)).fullRuns, runs);
    context.time = 0.25;
    EXPECT_EQ(graph.evaluateStrands(offset, context)->strandPoints(2)[0].x, 2.5f);
    EXPECT_EQ(op<graphtest::OffsetOp>(graph.nodeOperator(offset)).fullRuns, runs + 1);
}

TEST_F(GraphEvaluation, CurvesNodesWorkOnGuidesAndHandGuidesOn) {
    const uint32_t guides = graph.addNode("Guides");
    const uint32_t shift = graph.addNode("CurvesShift");
    graph.connect(guides, shift, 0);
    const auto out = sharedInput<GuideSet>(graph.evaluate(shift, context));
    // The asserts end the test here if the node gave no guides or too few, before the pointer and
    // the index below are used.
    ASSERT_TRUE(out);
    ASSERT_EQ(out->guides.size(), 2u);
    EXPECT_EQ(out->guides[1].points[2].z, 1.0f);
    EXPECT_EQ(out->guides[1].points[2].y, 2.0f);
}

TEST_F(GraphEvaluation, FailuresCarryTheInnermostNodeName) {
    const uint32_t source = graph.addNode("Source");
    const uint32_t split = graph.addNode("Split");
    const uint32_t down = graph.addNode("Offset");
    const uint32_t unnamed = graph.addNode("Split");
    const uint32_t below = graph.addNode("Offset");
    graph.connect(source, split, 0);
    graph.connect(split, down, 0);
    graph.connect(source, unnamed, 0);
    graph.connect(unnamed, below, 0);
    graph.setNodeName(split, "up");
    graph.setNodeName(down, "down");
    graph.setNodeName(below, "below");
    // Split has two outputs, so making one value is an error that is raised inside the upstream
    // node while a node below it is being evaluated.
    graph.nodeOperator(split).params().set("made", 1LL);
    graph.nodeOperator(unnamed).params().set("made", 1LL);

    // Both nodes on the way have names, and the message carries that of the node that failed. In
    // the next check the failing node has no name, and the name of the node below must not be used
    // in its place.
    EXPECT_EQ(thrownMessage([&] { graph.evaluate(down, context); }),
              "node 'up': Split made 1 values for 2 outputs");
    EXPECT_EQ(thrownMessage([&] { graph.evaluate(below, context); }),
              "Split made 1 values for 2 outputs");
    // The failed node is left without a result, while the source that ran before it keeps its own.
    EXPECT_EQ(graph.lastResultInfo(split), 0u);
    EXPECT_NE(graph.lastResultInfo(source), 0u);

    // An output number that does not exist is refused without running a node, so the counter must
    // not move.
    const uint64_t runs = graph.nodeEvaluations;
    EXPECT_EQ(thrownMessage([&] { graph.evaluateOutput(split, 5, context); }),
              "Split has no output 5");
    EXPECT_EQ(graph.nodeEvaluations, runs);

    // An incremental run that makes too few values.
    graph.nodeOperator(split).params().set("made", 2LL);
    graph.nodeOperator(split).params().set("incrementalMade", 1LL);
    graph.evaluate(down, context);
    graph.nodeOperator(source).params().set("z", 2.0);
    EXPECT_EQ(thrownMessage([&] { graph.evaluate(down, context); }),
              "node 'up': Split made 1 values incrementally for 2 outputs");
    // After a failed incremental run the earlier result is dropped too, so the next evaluation
    // cannot take it for a valid one.
    EXPECT_FALSE(graph.nodeConst(split).hasResult);

    // Guides reach a Strands input through a Curves node connected before it was fed.
    Graph curves;
    const uint32_t shift = curves.addNode("CurvesShift");
    const uint32_t offset = curves.addNode("Offset");
    // CurvesShift has no input yet, so nothing tells that it will carry guides, and the connection
    // is accepted. The mismatch comes up when the graph is evaluated.
    curves.connect(shift, offset, 0);
    curves.connect(curves.addNode("Guides"), shift, 0);
    curves.setNodeName(offset, "o");
    EXPECT_EQ(thrownMessage([&] { curves.evaluate(offset, context); }),
              "node 'o': Offset input 'in' takes strands but gets guides from the node before it");
}

TEST_F(GraphEvaluation, WithoutCachingANodeReadTwiceRunsOnce) {
    // Without caching, a result is shared within one evaluation but not kept for the next: the
    // source runs once although Pair reads it twice, and a second evaluation takes the count to 2.
    graph.setCaching(false);
    const uint32_t source = graph.addNode("Source");
    const uint32_t pair = graph.addNode("Pair");
    graph.connect(source, pair, 0);
    graph.connect(source, pair, 1);
    EXPECT_TRUE(graph.evaluateStrands(pair, context));
    EXPECT_EQ(op<graphtest::SourceOp>(graph.nodeOperator(source)).fullRuns, 1);
    graph.evaluate(pair, context);
    EXPECT_EQ(op<graphtest::SourceOp>(graph.nodeOperator(source)).fullRuns, 2);
    // No output is left behind in the node, so asking for the cached one gives an empty value.
    EXPECT_TRUE(samePortValue(graph.cachedOutput(source), PortValue{}));
    EXPECT_EQ(graph.epoch, 0u);
}

// Source -> Displace (raising the strands a Value selects) -> Offset -> CurvesShift (no
// incremental path) -> Offset.
class IncrementalChain : public GraphEvaluation {
protected:
    void SetUp() override {
        // The base fixture registers the types, so it has to come before the first addNode.
        GraphEvaluation::SetUp();
        source = graph.addNode("Source");
        graph.nodeOperator(source).params().set("count", 20LL);
        value = graph.addNode("Value");
        // The value serves as a strand index, hence the integer switch. It starts at -1, which
        // selects no strand, and Displace raises 3 strands from the index it is given.
        graph.nodeOperator(value).params().set("integer", true);
        graph.nodeOperator(value).params().set("value", -1.0);
        displace = graph.addNode("Displace");
        graph.nodeOperator(displace).params().set("count", 3LL);
        first = graph.addNode("Offset");
        shift = graph.addNode("CurvesShift");
        second = graph.addNode("Offset");
        graph.connect(source, displace, 0);
        graph.connect(value, displace, 1);
        graph.connect(displace, first, 0);
        graph.connect(first, shift, 0);
        graph.connect(shift, second, 0);
        // This first evaluation gives the whole chain results to build on. Without it the first
        // select would be a full run and show nothing about changes.
        graph.evaluate(second, context);
    }

    // The switches are free functions and not part of the graph, so a test that turns one off
    // would affect later tests unless it is put back here.
    void TearDown() override {
        setIncrementalEnabled(true);
        setCompareChangesEnabled(true);
    }

    // Moves the range of raised strands and evaluates the chain to its end, so each node has seen
    // the newest result of the one before it.
    void select(double strand) {
        graph.nodeOperator(value).params().set("value", strand);
        graph.evaluate(second, context);
    }

    // Lists the run kinds in chain order, from displace to second. The source and the value node
    // are left out, as the tests are about what happens below them.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const uint32_t id : {displace, first, shift, second})
            out.push_back(graph.runKinds.at(id));
        return out;
    }

    uint32_t source = 0, value = 0, displace = 0, first = 0, shift = 0, second = 0;
};

TEST_F(IncrementalChain, ChangedStrandsFlowDownTheChain) {
    EXPECT_EQ(kinds(), (std::vector<std::string>{"full", "full", "full", "full"}));
    select(4.0);
    // Going from no selection to 4, 5, 6 changes 3 strands. CurvesShift has to run in full, but
    // comparing its output with the previous one finds the same 3, and that lets the last node run
    // incrementally again.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"incremental 3", "incremental 3", "full 3",
                                                 "incremental 3"}));
    // Displace and both Offset nodes; the full run of CurvesShift is not counted.
    EXPECT_EQ(graph.incrementalEvaluations, 3u);
    EXPECT_EQ(graph.nodeConst(second).changes.at(0)->strands, (std::vector<uint32_t>{4, 5, 6}));
    EXPECT_EQ(graph.evaluateStrands(second, context)->contentHash(),
              freshContentHash(graph, second));

    // Moving the range redoes the old and the new strands; comparing finds that only the ends
    // moved.
    select(5.0);
    // The range goes from 4, 5, 6 to 5, 6, 7, so strands 4 to 7 are redone, four in all. Strands 5
    // and 6 end up as they were, so the comparison after CurvesShift narrows the change to 4 and
    // 7.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"incremental 4", "incremental 4", "full 2",
                                                 "incremental 2"}));
    EXPECT_EQ(graph.nodeConst(shift).changes.at(0)->strands, (std::vector<uint32_t>{4, 7}));
    EXPECT_EQ(graph.evaluateStrands(second, context)->contentHash(),
              freshContentHash(graph, second));
}

TEST_F(IncrementalChain, TheSwitchesTurnIncrementalRunsAndComparisonsOff) {
    setCompareChangesEnabled(false);
    select(4.0);
    // Without comparisons CurvesShift cannot say what changed, so the node after it has to run in
    // full as well. The two nodes above are not affected, because they know their changes without
    // comparing.
    EXPECT_EQ(kinds(),
              (std::vector<std::string>{"incremental 3", "incremental 3", "full", "full"}));
    setCompareChangesEnabled(true);
    setIncrementalEnabled(false);
    select(9.0);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"full", "full", "full", "full"}));
    // Both come from the first select; the second ran with incremental runs turned off and added
    // none.
    EXPECT_EQ(graph.incrementalEvaluations, 2u);
    EXPECT_EQ(graph.evaluateStrands(second, context)->contentHash(),
              freshContentHash(graph, second));
}

TEST_F(IncrementalChain, APassThroughNodePassesItsInputsChangeOn) {
    // With an amount of 0 the Offset node hands its input on as it is, so the changes of its input
    // are also its own.
    graph.nodeOperator(first).params().set("amount", 0.0);
    graph.evaluate(second, context);
    EXPECT_EQ(graph.runKinds.at(first), "full");
    select(8.0);
    EXPECT_EQ(graph.runKinds.at(first), "full 3");
    EXPECT_TRUE(graph.nodeConst(first).passedThrough);
    // A new z on the source alters all 20 strands, which the pass-through node reports as "full
    // all" instead of a count.
    graph.nodeOperator(source).params().set("z", 1.0);
    graph.evaluate(second, context);
    EXPECT_EQ(graph.runKinds.at(first), "full all");
}

TEST_F(IncrementalChain, AConsumerThatSkippedAResultSeesUnknownChanges) {
    select(4.0);
    graph.nodeOperator(value).params().set("value", 6.0);
    // Just displace is evaluated, so first stays one result behind. It had read the result with 4,
    // 5, 6 raised and the new one raises 6, 7, 8, which makes 4 to 8 the strands that may differ.
    graph.evaluate(displace, context);
    EXPECT_EQ(Graph::inputChanges(graph.nodeConst(first), 0, graph.nodeConst(displace))->strands,
              (std::vector<uint32_t>{4, 5, 6, 7, 8}));
    graph.nodeOperator(value).params().set("value", 2.0);
    // Now first is two results behind, while displace knows just the change from its latest step.
    // The answer has to be null, meaning unknown, because listing the last step alone would miss
    // strands.
    graph.evaluate(displace, context);
    EXPECT_EQ(Graph::inputChanges(graph.nodeConst(first), 0, graph.nodeConst(displace)), nullptr);
    // Here shift has not run since second read it, so the answer is the empty set of changes. That
    // differs from null: nothing changed, as against not known.
    EXPECT_EQ(Graph::inputChanges(graph.nodeConst(second), 0, graph.nodeConst(shift)),
              noStrandChanges());
    graph.evaluate(second, context);
    // Unknown input changes rule out an incremental run, so first starts over and the result still
    // agrees with a fresh evaluation.
    EXPECT_EQ(graph.runKinds.at(first), "full");
    EXPECT_EQ(graph.evaluateStrands(second, context)->contentHash(),
              freshContentHash(graph, second));
}

// Records the input changes an incremental run is handed, then runs in full.
class ChangeProbe : public graphtest::CountingOp {
public:
    std::string typeName() const override { return "ChangeProbe"; }
    std::vector<Port> inputs() const override {
        return {Port{"a", PortType::Strands, false, {}}, Port{"b", PortType::Strands, true, {}}};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        return inputs[0];
    }
    // Returning false declines the incremental run, and the graph falls back to evaluate. The
    // recorded changes stay in seen for the test to read.
    bool evaluateIncremental(EvalContext&, const std::vector<PortValue>&, IncrementalInput& record,
                             PortValue&, StrandChanges&) override {
        seen = record.inputChanges;
        return false;
    }
    std::vector<std::shared_ptr<const StrandChanges>> seen;
};

TEST_F(IncrementalChain, UnconnectedInputsAreUnchanged) {
    const uint32_t probe = graph.addNode(std::make_unique<ChangeProbe>());
    graph.connect(displace, probe, 0);
    // Gives the probe a result first, so that the next evaluation, after the value has changed,
    // offers it an incremental run.
    graph.evaluate(probe, context);
    graph.nodeOperator(value).params().set("value", 3.0);
    graph.evaluate(probe, context);
    const auto& seen = op<ChangeProbe>(graph.nodeOperator(probe)).seen;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]->strands, (std::vector<uint32_t>{3, 4, 5}));
    // The optional input b has nothing connected and must read as unchanged. A null would mean
    // unknown changes and would keep a node with an unused input from running incrementally.
    EXPECT_EQ(seen[1], noStrandChanges());
}

// Takes the points of the previous output it is handed over, as a node that writes in place
// does before it knows it can, then declines; a full run passes its input on raised by 1 in z.
class TakesOverThenDeclines : public graphtest::CountingOp {
public:
    std::string typeName() const override { return "TakesOverThenDeclines"; }
    std::vector<Port> inputs() const override { return {Port{"in", PortType::Strands, false, {}}}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        // The input is shared and const, so the points are changed in a copy.
        auto out = std::make_shared<StrandSet>(*sharedInput<StrandSet>(inputs[0]));
        for (Vec3f& p : out->mutablePoints())
            p.z += 1.0f;
        return PortValue{std::shared_ptr<const StrandSet>(std::move(out))};
    }
    bool evaluateIncremental(EvalContext&, const std::vector<PortValue>&, IncrementalInput& record,
                             PortValue&, StrandChanges&) override {
        const auto previous = sharedInput<StrandSet>(record.previous);
        StrandSet taker;
        // Leaves the previous output without its points; they go away with taker when the function
        // returns. The graph still holds that output and meets it when it looks for changes after
        // the full run.
        taker.takePoints(const_cast<StrandSet&>(*previous));
        return false;
    }
};

// The previous output left without points is compared with nothing: every strand counts as
// changed, the nodes below run in full, and the result is a fresh evaluation's.
TEST_F(IncrementalChain, APreviousOutputTakenOverByADecliningNodeLeavesItsChangesUnknown) {
    const uint32_t taker = graph.addNode(std::make_unique<TakesOverThenDeclines>());
    const uint32_t below = graph.addNode("Offset");
    graph.connect(displace, taker, 0);
    graph.connect(taker, below, 0);
    graph.evaluate(below, context);
    graph.nodeOperator(value).params().set("value", 4.0);
    graph.evaluate(below, context);
    EXPECT_EQ(graph.runKinds.at(displace), "incremental 3");
    // Displace knows that 3 strands changed, but the node after it cannot be compared with its
    // emptied previous output, so it reports all of them.
    EXPECT_EQ(graph.runKinds.at(taker), "full all");
    EXPECT_EQ(graph.runKinds.at(below), "full");
    const uint64_t result = graph.evaluateStrands(below, context)->contentHash();
    // Clearing the cache makes the whole chain run again from nothing, and the hash must equal the
    // one reached after the declined run.
    graph.clearCache();
    EXPECT_EQ(graph.evaluateStrands(below, context)->contentHash(), result);
}

} // namespace
} // namespace velloran
