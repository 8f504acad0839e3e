/*
 * Tests how the params of a graph node are driven from outside, by named controls in the
 * evaluation inputs and by values wired into params exposed as ports. The fixture holds one Offset
 * node and a context that points at its own GraphInputs. A test binds params to control names with
 * setKeyedParams, supplies values with setControl, then calls applyControls or lets evaluate apply
 * them. Wired values go through setParamInputs and connect instead. The checks tell the value in
 * force (param) from the user's own value (paramsToSave), which differ while a control or a wire
 * is active.
 */
#include "graph/Graph.h"

#include "GraphTestOperators.h"
#include "graph/FieldValue.h"
#include "graph/GraphInputs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using Keys = std::map<std::string, std::vector<std::string>>;

class GraphControls : public ::testing::Test {
protected:
    // The types must be registered before addNode can make one by name. The context keeps a
    // pointer to inputs, so both live in the fixture and controls set later are seen without
    // wiring them up again.
    void SetUp() override {
        graphtest::registerTestTypes();
        offset = graph.addNode("Offset");
        context.inputs = &inputs;
    }

    // Controls share the inputs with other named entries and are told apart by the "control:"
    // prefix, which a test must also use when it erases one. The stamp grows on each call, so
    // setting a control again counts as a new value.
    void setControl(const std::string& name, float value) {
        inputs.set("control:" + name, constantField(value), ++stamp);
    }

    // Reads through the const accessor, so looking at a value does not count as a user edit of the
    // params.
    const ParamValue& param(const std::string& name) {
        return graph.nodeOperatorConst(offset).params().values.at(name);
    }

    Graph graph;
    uint32_t offset = 0;
    GraphInputs inputs;
    EvalContext context;
    uint64_t stamp = 0;
};

TEST_F(GraphControls, KeyingChecksEveryEntryBeforeChangingAnything) {
    // This binding is the witness: after each refused call below it must still be the sole one.
    graph.setKeyedParams(offset, {{"amount", {"a"}}});
    // The param kind decides how many control names it takes: one for amount, three for shift.
    // Keys is a sorted map, so in the last case flag comes before nope, and a check that applied
    // entries as it went would have bound flag already.
    const std::vector<std::pair<Keys, std::string>> cases = {
        {{{"nope", {"a"}}}, "Offset has no param 'nope' to key"},
        {{{"steps", {"a"}}},
         "Offset param 'steps' cannot be keyed: it sets how many strands, points or cards there "
         "are, or where they go, which must stay the same on every frame"},
        {{{"label", {"a"}}},
         "Offset param 'label' cannot be keyed: only numbers, switches and "
         "vectors can"},
        {{{"shift", {"x", "y"}}}, "Offset param 'shift' is keyed by three controls (x, y, z)"},
        {{{"amount", {"a", "b", "c"}}}, "Offset param 'amount' is keyed by one control"},
        {{{"amount", {""}}}, "Offset param 'amount': a control needs a name"},
        // A good first entry does not slip in before a bad second one.
        {{{"flag", {"f"}}, {"nope", {"a"}}}, "Offset has no param 'nope' to key"},
    };
    for (const auto& [keys, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(thrownMessage([&] { graph.setKeyedParams(offset, keys); }), message);
        EXPECT_EQ(graph.paramControls(offset), (Keys{{"amount", {"a"}}}));
    }
}

TEST_F(GraphControls, ControlsWriteEachKindOfParameter) {
    graph.setKeyedParams(offset, {{"flag", {"f"}}, {"level", {"l"}}, {"amount", {"a"}}});
    struct Case {
        float control;
        bool flag;
        long long level;
    };
    // The switch is on from 0.5 upwards, so -2.5 leaves it off even though it is not zero. The
    // integer rounds to nearest with halves going away from zero: 0.5 gives 1, 2.5 gives 3 and
    // -2.5 gives -3, while 0.49 gives 0.
    for (const Case& c : std::vector<Case>{
             {0.5f, true, 1}, {0.49f, false, 0}, {2.5f, true, 3}, {-2.5f, false, -3}}) {
        SCOPED_TRACE(c.control);
        setControl("f", c.control);
        setControl("l", c.control);
        setControl("a", c.control);
        graph.applyControls(context);
        EXPECT_EQ(std::get<bool>(param("flag")), c.flag);
        EXPECT_EQ(std::get<long long>(param("level")), c.level);
        // The control is a float, so the expected value is that float widened. A double literal
        // 0.49 would not compare equal to 0.49f.
        EXPECT_EQ(std::get<double>(param("amount")), static_cast<double>(c.control));
    }
}

TEST_F(GraphControls, AMissingControlGivesBackTheUsersValue) {
    // The user's value shares no component with the controls 1, 2, 3, so a mixed vector would
    // show.
    graph.nodeOperator(offset).params().set("shift", Vec3f{7.0f, 8.0f, 9.0f});
    graph.setKeyedParams(offset, {{"shift", {"x", "y", "z"}}});
    setControl("x", 1.0f);
    setControl("y", 2.0f);
    setControl("z", 3.0f);
    graph.applyControls(context);
    EXPECT_EQ(std::get<Vec3f>(param("shift")).z, 3.0f);

    // With one of three controls gone the whole vector falls back to 7, 8, 9. Keeping the two
    // remaining controls would give 1, 8, 3, a value nobody set.
    inputs.values.erase("control:y");
    graph.applyControls(context);
    const Vec3f restored = std::get<Vec3f>(param("shift"));
    EXPECT_EQ(restored.x, 7.0f);
    EXPECT_EQ(restored.y, 8.0f);
    EXPECT_EQ(restored.z, 9.0f);
}

TEST_F(GraphControls, AUserEditBecomesTheBaseAndIsSaved) {
    graph.setKeyedParams(offset, {{"amount", {"a"}}});
    setControl("a", 0.25f);
    graph.applyControls(context);
    // The param now holds 0.25 from the control, yet what would be saved is still 1.0, the amount
    // the node started with.
    EXPECT_EQ(std::get<double>(graph.paramsToSave(offset).values.at("amount")), 1.0);

    // Written straight to the operator's params while the control is in force. The next line
    // expects the edit to be noticed on saving, before applyControls has run again.
    graph.nodeOperator(offset).params().set("amount", 6.0);
    EXPECT_EQ(std::get<double>(graph.paramsToSave(offset).values.at("amount")), 6.0);
    // The control covers the edit again: 0.25 is in force, while 6.0 stays underneath as the value
    // to save.
    graph.applyControls(context);
    EXPECT_EQ(std::get<double>(param("amount")), 0.25);
    EXPECT_EQ(std::get<double>(graph.paramsToSave(offset).values.at("amount")), 6.0);

    // Keying stops: the user's value comes back.
    graph.setKeyedParams(offset, {});
    EXPECT_EQ(std::get<double>(param("amount")), 6.0);
}

TEST_F(GraphControls, ExposingChecksEveryNameBeforeChangingAnything) {
    graph.setParamInputs(offset, {"amount"});
    // A second node type is needed because Field has both an input and a param called in. Exposing
    // that param would give the node two ports of one name.
    const uint32_t field = graph.addNode("Field");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"nope"}, "Offset has no param 'nope' to expose"},
        {{"ports"}, "Offset param 'ports' cannot be an input: it sets the node's own ports"},
        {{"amount", "amount"}, "param 'amount' exposed twice"},
    };
    for (const auto& [names, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(thrownMessage([&] { graph.setParamInputs(offset, names); }), message);
        EXPECT_EQ(graph.paramInputs(offset), std::vector<std::string>{"amount"});
    }
    EXPECT_EQ(thrownMessage([&] { graph.setParamInputs(field, {"in"}); }),
              "param 'in' has the name of an input of Field");
    // The exposed param comes after the node's own input, so it is port 1. It is optional because
    // an unfed param still has its own value to use.
    const std::vector<Port> ports = graph.nodeInputs(offset);
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[1].type, PortType::Value);
    EXPECT_EQ(ports[1].valueKind, ValueKind::number);
    EXPECT_TRUE(ports[1].optional);
}

TEST_F(GraphControls, ExposingAgainDropsTheFedSlotsAndTheirValues) {
    const uint32_t value = graph.addNode("Value");
    graph.nodeOperator(value).params().set("value", 3.5);
    graph.setParamInputs(offset, {"amount", "level"});
    graph.setKeyedParams(offset, {{"amount", {"a"}}});
    // Port 0 is the node's own input, so 1 is amount and 2 is level, in the order they were
    // exposed.
    graph.connect(value, offset, 1);
    EXPECT_TRUE(graph.hasInput(offset, "amount"));
    EXPECT_FALSE(graph.hasInput(offset, "level"));
    EXPECT_FALSE(graph.hasInput(offset, "in"));

    setControl("a", 9.0f);
    graph.evaluate(offset, context);
    // The fed value wins over the control.
    EXPECT_EQ(std::get<double>(param("amount")), 3.5);
    EXPECT_EQ(std::get<double>(graph.paramsToSave(offset).values.at("amount")), 1.0);

    // The same list again still clears the wires: all three slots, in, amount and level, read 0,
    // which means no source. The param returns to the user's 1.0 and holds neither the fed 3.5 nor
    // the control's 9.0.
    graph.setParamInputs(offset, {"amount", "level"});
    EXPECT_EQ(graph.nodeConst(offset).sources, (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(std::get<double>(param("amount")), 1.0);
}

TEST_F(GraphControls, FedValuesMustSuitTheParameter) {
    struct Case {
        std::string param;
        std::string name;
        ParamValue value;
        bool none;
        bool keyed;
        std::string message;
    };
    // The first case is refused because the source is keyed, whatever its value. The second has an
    // unnamed target, so its message has no node prefix. In the third, 1e20 is beyond the largest
    // 64-bit integer, about 9.2e18.
    const std::vector<Case> cases = {
        {"steps", "move", 2.0, false, true,
         "node 'move': Offset param 'steps' cannot take a value that changes over time (an "
         "expression of the frame, a keyed value): it sets how many strands, points or cards "
         "there are, or where they go, which must stay the same on every frame"},
        {"amount", "", 2.0, true, false,
         "Offset param 'amount' takes one value for the whole node, not a value per strand or a "
         "curve"},
        {"level", "move", 1e20, false, false,
         "node 'move': Offset param 'level' is fed a value it cannot take: param 'level' takes "
         "integer: 100000000000000000000.000000 is out of range for an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new graph for each case keeps names, keys and wires from leaking into the next. The
        // fixture lends just its context and inputs.
        Graph g;
        const uint32_t target = g.addNode("Offset");
        const uint32_t value = g.addNode("Value");
        g.setNodeName(target, c.name);
        g.nodeOperator(value).params().set("value", c.value);
        g.nodeOperator(value).params().set("none", c.none);
        if (c.keyed)
            g.setKeyedParams(value, {{"value", {"v"}}});
        g.setParamInputs(target, {c.param});
        g.connect(value, target, 1);
        setControl("v", 2.0f);
        EXPECT_EQ(thrownMessage([&] { g.evaluate(target, context); }), c.message);
    }
}

TEST_F(GraphControls, AKeyedValueMarksTheFedNodeAsVarying) {
    const uint32_t value = graph.addNode("Value");
    graph.setKeyedParams(value, {{"value", {"v"}}});
    graph.setParamInputs(offset, {"amount"});
    graph.connect(value, offset, 1);
    setControl("v", 2.0f);
    graph.evaluate(offset, context);
    // The Offset node has no key of its own; it varies because the Value node that feeds it does.
    EXPECT_TRUE(graph.nodeConst(offset).timeVarying);
    EXPECT_EQ(std::get<double>(param("amount")), 2.0);
    const auto out = sharedInput<UniformValue>(graph.evaluate(value, context));
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->timeVarying);

    // Once the port is no longer fed, the node no longer varies and the user's value is back.
    graph.setParamInputs(offset, {"amount"});
    graph.evaluate(offset, context);
    EXPECT_FALSE(graph.nodeConst(offset).timeVarying);
    EXPECT_EQ(std::get<double>(param("amount")), 1.0);
}

} // namespace
} // namespace velloran
