/*
 * Exercises the check that compares an incremental run with a full evaluation of the same inputs.
 * The fixture registers the test node types and turns the check on around each test. The first
 * test drives it through a whole graph, where a mismatch surfaces as an exception from evaluate.
 * The others call its parts directly: the comparison, which returns a reason as text, the wrapper
 * that throws that reason under the operator's and output's name, and the snapshot of outputs.
 */
#include "graph/Graph.h"

#include "GraphTestOperators.h"
#include "graph/detail/verifyIncrementalRun.h"
#include "graph/evaluationSwitches.h"
#include "graph/strandsFromGuides.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::thrownMessage;

class GraphVerification : public ::testing::Test {
protected:
    void SetUp() override {
        graphtest::registerTestTypes();
        setVerifyIncremental(true);
    }
    // The switch outlives the fixture, so it is put back to off here; this also runs after a
    // failed assertion, and later tests in the process start with the check off.
    void TearDown() override { setVerifyIncremental(false); }
};

TEST_F(GraphVerification, AWrongIncrementalRunStopsTheEvaluation) {
    struct Case {
        long long fault;
        std::string message;
    };
    // The second evaluation raises strands from 12 on. Fault 1 lists 12 as 11, so 12 has changed
    // unlisted; fault 2 keeps the old points; fault 3 lists 20, one past the last index 19.
    const std::vector<Case> cases = {
        {0, ""},
        {1, "node 'n': FaultyOffset evaluated incrementally: strand 12 changed but is not listed "
            "as changed"},
        {2, "node 'n': FaultyOffset evaluated incrementally: its strands differ from a full "
            "evaluation's"},
        {3, "node 'n': FaultyOffset evaluated incrementally: it lists a strand past the set's "
            "end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Graph graph;
        const uint32_t source = graph.addNode("Source");
        graph.nodeOperator(source).params().set("count", 20LL);
        const uint32_t value = graph.addNode("Value");
        graph.nodeOperator(value).params().set("integer", true);
        // With a first strand below 0 Displace raises nothing, so the first evaluation leaves a
        // plain result for the next one to differ from.
        graph.nodeOperator(value).params().set("value", -1.0);
        const uint32_t displace = graph.addNode("Displace");
        const uint32_t faulty = graph.addNode("FaultyOffset");
        graph.nodeOperator(faulty).params().set("fault", c.fault);
        graph.setNodeName(faulty, "n");
        graph.connect(source, displace, 0);
        graph.connect(value, displace, 1);
        graph.connect(displace, faulty, 0);
        // A node without an earlier result has nothing to update, so this run is full and supplies
        // the previous outputs.
        graph.evaluate(faulty, EvalContext{});

        // Changing the Value node leaves the Source's strands as they are; Displace can then redo
        // just its old and new ranges and hand a list of changed strands to the faulty node.
        graph.nodeOperator(value).params().set("value", 12.0);
        EXPECT_EQ(thrownMessage([&] { graph.evaluate(faulty, EvalContext{}); }), c.message);
        // A run that fails the check must not leave its output behind as the node's result.
        EXPECT_EQ(graph.nodeConst(faulty).hasResult, c.fault == 0);
        // One is Displace and one is FaultyOffset; the count includes a run that the check then
        // rejects.
        EXPECT_EQ(graph.incrementalEvaluations, 2u);
    }
}

TEST_F(GraphVerification, ReasonsOfDisagreement) {
    const std::shared_ptr<const StrandSet> previous = graphtest::makeStrands(4, 3);
    const std::shared_ptr<const StrandSet> longer = graphtest::makeStrands(5, 3);
    const auto guides = guidesFromStrands(*previous, false);
    const auto otherGuides = guidesFromStrands(*longer, false);
    // A default StrandChanges means everything changed, while one built from an empty list claims
    // that no strand did.
    const StrandChanges all;
    const StrandChanges none{std::vector<uint32_t>{}};
    struct Case {
        std::string name;
        PortValue incremental, full, previous;
        const StrandChanges* changes;
        std::string reason;
    };
    // Going from 4 strands to 5 is a new layout, which even an empty list denies. Without a
    // previous set there is no layout to hold the list against, so the same list passes.
    const std::vector<Case> cases = {
        {"all changed, same result", longer, longer, previous, &all, ""},
        {"a list over another layout", longer, longer, previous, &none,
         "it says only some strands changed, but the set's layout did"},
        {"no previous set", longer, longer, PortValue{}, &none, ""},
        {"same guides", guides, guides, PortValue{}, &none, ""},
        {"other guides", guides, otherGuides, PortValue{}, &none,
         "its guides differ from a full evaluation's"},
        {"strands against guides", longer, guides, PortValue{}, &all,
         "it made another kind of value than a full evaluation"},
        {"strands against nothing", longer, PortValue{}, PortValue{}, &all,
         "it made another kind of value than a full evaluation"},
        {"neither strands nor guides", PortValue{}, PortValue{}, PortValue{}, &none, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Graph::verifyIncremental(c.incremental, c.full, c.previous, *c.changes),
                  c.reason);
    }
}

TEST_F(GraphVerification, ANodeWithSeveralOutputsNamesTheOutput) {
    graphtest::SplitOp split;
    EvalContext context;
    const std::shared_ptr<const StrandSet> strands = graphtest::makeStrands(4, 3);
    const std::vector<PortValue> inputs{strands};
    // The first output is right and the second has guides from 2 strands where Split makes them
    // from 4, so the message has to name the second output.
    const std::vector<PortValue> wrong{strands,
                                       guidesFromStrands(*graphtest::makeStrands(2, 3), false)};
    // One entry per output, each saying that everything changed, which leaves the values
    // themselves as the point of disagreement.
    const std::vector<StrandChanges> changes(2);
    EXPECT_EQ(thrownMessage([&] {
                  detail::verifyIncrementalRun(split, context, inputs, wrong,
                                               detail::snapshotOutputs(wrong), changes);
              }),
              "Split evaluated incrementally: output 'guides': its guides differ from a full "
              "evaluation's");
}

// Later writes to the original points or widths must not reach a snapshot, so those arrays are
// separate copies, while the ids stay shared. Comparing addresses shows which is which, and the
// equal hash shows that the copy lost nothing.
TEST_F(GraphVerification, SnapshotsKeepPointsAndWidthsOfTheirOwn) {
    const std::shared_ptr<const StrandSet> strands = graphtest::makeStrands(2, 2);
    const auto snapshot = detail::snapshotOutputs({strands, PortValue{}});
    const auto copy = sharedInput<StrandSet>(snapshot[0]);
    EXPECT_NE(&copy->points.get(), &strands->points.get());
    EXPECT_NE(&copy->widths.get(), &strands->widths.get());
    EXPECT_EQ(&copy->ids.get(), &strands->ids.get());
    EXPECT_EQ(copy->contentHash(), strands->contentHash());
}

} // namespace
} // namespace velloran
