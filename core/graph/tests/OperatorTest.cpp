/*
 * Pins down what an operator gets from the Operator base class when it overrides only the required
 * methods, how a pinned version is resolved, and which channels an operator reports as written.
 * MinimalOp supplies the bare overrides and VersionedOp adds a selectable latest version. The
 * channel test needs applyParamSpecs() before it sets a value, as it checks a stored value against
 * a differing default.
 */
#include "graph/Operator.h"
#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/paramSpecs.h"
#include "graph/tests/TestOperator.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Overrides only what every node type must define.
class MinimalOp : public Operator {
public:
    std::string typeName() const override { return "Minimal"; }
    std::vector<Port> inputs() const override {
        // Only the first port is required. The two optional ones let the test tell a port's own
        // flag from a blanket answer.
        return {Port{"a", PortType::Strands, false, {}}, Port{"b", PortType::Guides, true, {}},
                Port{"c", PortType::Field, true, {}}};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override { return {}; }
};

// Reports whatever latest version the test passes in, so pins below, at and above it can be tried.
class VersionedOp : public MinimalOp {
public:
    explicit VersionedOp(int latest) : latest_(latest) {}
    int latestVersion() const override { return latest_; }

private:
    int latest_;
};

TEST(OperatorBase, ANodeTypeOfThreeSlotsGetsTheBaseBehaviour) {
    MinimalOp op;
    const std::vector<Port> outs = op.outputs();
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].name, "out");
    EXPECT_EQ(outs[0].type, PortType::Strands);
    EXPECT_FALSE(outs[0].optional);
    EXPECT_EQ(outs[0].valueKind, ValueKind::any);
    EXPECT_TRUE(op.paramSpecs().empty());
    EXPECT_TRUE(op.extraParamSpecs().empty());
    // Runs one index past the three inputs: 3 is not required but still counts as active, so
    // asking beyond the end is allowed.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(op.inputRequired(i), i == 0) << i;
        EXPECT_TRUE(op.inputActive(i)) << i;
    }
    EvalContext context;
    IncrementalInput record;
    PortValue output;
    StrandChanges changes;
    // False tells the caller that nothing was computed incrementally and a full evaluation is
    // needed. The base says so even for an empty input list.
    EXPECT_FALSE(op.evaluateIncremental(context, {}, record, output, changes));
    std::vector<PortValue> outputs;
    std::vector<StrandChanges> allChanges;
    EXPECT_FALSE(op.evaluateIncrementalAll(context, {}, record, outputs, allChanges));
    // The base wraps the single value of evaluate() in a list, matching its one output port.
    EXPECT_EQ(op.evaluateAll(context, {}).size(), 1u);
    EXPECT_EQ(op.latestVersion(), 1);
    EXPECT_EQ(op.role(), "");
    EXPECT_EQ(op.stateHash(), 0u);
    // The base passes the entry's stamp through unchanged, so any new stamp counts as a change of
    // input.
    EXPECT_EQ(op.graphInputHash("scalp", GraphInputs::Entry{{}, 77}), 77u);
    // There are no inner operators to visit, so the result is true although the callback would
    // return false.
    EXPECT_TRUE(
        op.forEachInnerActive("", [](const std::string&, const Operator&) { return false; }));
}

TEST(OperatorBase, VersionFollowsThePinnedVersion) {
    struct Case {
        int pinned;
        int latest;
        int version;
    };
    // A pin of zero or less means not pinned and gives the latest version. A positive pin is
    // returned as it is, even above the latest: pinned 2 with latest 1 gives 2.
    const Case cases[] = {{0, 4, 4}, {-3, 4, 4}, {2, 4, 2}, {2, 1, 2}};
    for (const Case& c : cases) {
        VersionedOp op(c.latest);
        op.pinnedVersion = c.pinned;
        EXPECT_EQ(op.version(), c.version) << "pinned " << c.pinned << " latest " << c.latest;
    }
}

TEST(OperatorBase, ChannelParametersNameTheChannelsWritten) {
    testkit::TestOperator op("Writer", {Port{"in", PortType::Strands, false, {}}}, {},
                             {ParamSpec("group", std::string("region")).writesChannel(),
                              ParamSpec("hidden", std::string("_scratch")).writesChannel(),
                              ParamSpec("unset", std::string()).writesChannel(),
                              ParamSpec("source", std::string("clumpId")).readsChannel(false),
                              ParamSpec("label", std::string("plain"))});
    applyParamSpecs(op);
    // The stored "crown" differs from the default "region", so the result shows which of the two
    // names the channel.
    op.params().set("group", std::string("crown"));
    const std::vector<ChannelUse> uses = op.channelsWritten();
    // Of five parameters only "group" is left: "_scratch" starts with an underscore, "unset" names
    // no channel, "source" reads one and "label" has no channel role.
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].channel, "crown");
    EXPECT_EQ(uses[0].param, "group");
    EXPECT_FALSE(uses[0].extends);
}

} // namespace
} // namespace velloran
