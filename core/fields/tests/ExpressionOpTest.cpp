/*
 * Builds Expression nodes, evaluates them in a small graph context and checks the field or single
 * value they give and the exact text of their refusals. The tests go through ExpressionRun, which
 * holds one node and its context inputs, puts the matching expression environment in place around
 * the evaluation and unwraps the result. Parameters and inputs stay set between calls on one
 * ExpressionRun, so the order of steps within a test matters. Where cases must not affect one
 * another, a test makes a new ExpressionRun for each.
 */
#include "fields/ExpressionOp.h"

#include "graph/FieldValue.h"
#include "graph/MapCatalogValue.h"
#include "graph/ScalarField.h"
#include "graph/detail/outsideHashes.h"
#include "mesh/ScalpMesh.h"
#include "nodeFixtures.h"
#include "scalpFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fieldstest::makeNode;
using fieldstest::NodeInputs;
using fieldstest::thrownMessage;

// Compared in full with the thrown text, so a change of the operator's wording has to be made here
// too.
const char* const kPerStrand =
    "Expression: set to give one value, it reads only frame, time and its own variables (no "
    "strand, point, channel, map or rand: those are per strand; set it to give a field)";

// An Expression node evaluated as a graph pass would: under the expression environment of its
// context.
struct ExpressionRun {
    std::unique_ptr<Operator> node = makeNode(registerExpressionOperator, "Expression");
    NodeInputs inputs;

    void set(const std::string& name, ParamValue value) {
        node->params().set(name, std::move(value));
    }
    // The environment is a local of this call and is published by pointer, so it may stay
    // installed no longer than the call lasts.
    PortValue run() {
        const ExpressionEnvironment environment = detail::expressionEnvironment(inputs.context);
        const ExpressionEnvironment* previous = detail::swapExpressionContext(&environment);
        // The swap back sits in a destructor because evaluate throws in the refusal tests. A plain
        // statement after it would be skipped, leaving the installed pointer aimed at a dead
        // local. Being declared after the environment, this object is destroyed before it.
        struct Restore {
            const ExpressionEnvironment* previous;
            ~Restore() { detail::swapExpressionContext(previous); }
        } restore{previous};
        return node->evaluate(inputs.context, {});
    }
    // Leaves the node in value mode: a later run() or error() on the same object still asks for
    // one value until "output" is set again.
    std::shared_ptr<const UniformValue> value(const std::string& expression) {
        set("output", std::string("value"));
        set("expression", expression);
        return sharedInput<UniformValue>(run());
    }
    // std::get throws if the value holds another type, so a vector result fails the test instead
    // of being converted.
    double number(const std::string& expression) {
        return std::get<double>(value(expression)->value);
    }
    std::string error() {
        return thrownMessage([&] { run(); });
    }
};

TEST(ExpressionOp, TheDefaultGivesAFieldOfTheFormula) {
    ExpressionRun expression;
    EXPECT_EQ(expression.node->output().name, "field");
    EXPECT_EQ(expression.node->output().type, PortType::Field);
    const auto field = sharedInput<FieldValue>(expression.run());
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->scalarField(), nullptr);
    EXPECT_EQ(field->scalarField()->source(), MapSource::expression);

    // The declared output follows the parameter at once, before an evaluation. The formula is
    // still the default one, so the refusal also shows that the default reads something per
    // strand.
    expression.set("output", std::string("value"));
    EXPECT_EQ(expression.node->output().name, "value");
    EXPECT_EQ(expression.node->output().type, PortType::Value);
    EXPECT_EQ(expression.node->output().valueKind, ValueKind::number);
    EXPECT_EQ(expression.error(), kPerStrand);
}

TEST(ExpressionOp, AValueOfTheFrameChangesOverTime) {
    ExpressionRun expression;
    // Half a second at 24 frames per second is frame 12, so frame*2 gives 24.
    expression.inputs.context.time = 0.5;
    expression.inputs.context.framesPerSecond = 24.0;
    const auto frame = expression.value("frame*2");
    EXPECT_EQ(std::get<double>(frame->value), 24.0);
    EXPECT_TRUE(frame->timeVarying);
    // The context is unchanged, so the flag must come from what the formula reads, not from the
    // time being set.
    const auto constant = expression.value("3");
    EXPECT_EQ(std::get<double>(constant->value), 3.0);
    EXPECT_FALSE(constant->timeVarying);
}

// The result 0 to 1 is mapped linearly onto min to max and carried on beyond the ends: 10 + 0.5 *
// 10 = 15, and 10 + 2 * 10 = 30 rather than a clamped 20.
TEST(ExpressionOp, TheRangeIsNoLimit) {
    ExpressionRun expression;
    expression.set("min", 10.0);
    expression.set("max", 20.0);
    EXPECT_EQ(expression.number("0.5"), 15.0);
    EXPECT_EQ(expression.number("2"), 30.0);
}

TEST(ExpressionOp, ReadsItsVariables) {
    ExpressionRun expression;
    expression.set("variables", std::string(R"({"c": [0, 1, 0], "amount": 0.5})"));
    // The second component of a vector answers to both .y and .g.
    EXPECT_EQ(expression.number("$c.y"), 1.0);
    EXPECT_EQ(expression.number("$c.g"), 1.0);
    EXPECT_EQ(expression.number("$c.x + $amount"), 0.5);
}

TEST(ExpressionOp, RefusesBadVariablesInBothModes) {
    struct Case {
        std::string variables;
        std::string message;
    };
    // The formula below is the constant 1, which reads no variable: bad variables are refused even
    // when nothing uses them. An object needs its "value", so a "control" alone is not enough.
    const Case cases[] = {
        {R"({"2x": 1})", "Expression: '2x' is not a variable name (letters, digits and _)"},
        {R"({"a": {"control": "c"}})", "Expression: $a is neither a number nor a vector of three"},
        {R"({"a": true})", "Expression: $a is neither a number nor a vector of three"},
        {R"({"a": [1, 2]})", "Expression: $a is neither a number nor a vector of three"},
        {"[1]", "Expression: variables are a JSON object of numbers and vectors"},
        {"{not json", "Expression: variables are a JSON object of numbers and vectors"},
    };
    for (const char* output : {"field", "value"})
        for (const Case& c : cases) {
            ExpressionRun expression;
            expression.set("output", std::string(output));
            expression.set("expression", std::string("1"));
            expression.set("variables", c.variables);
            EXPECT_EQ(expression.error(), c.message) << c.variables << " as " << output;
        }
    ExpressionRun empty;
    empty.set("expression", std::string());
    EXPECT_EQ(empty.error(), "Expression: the expression is empty");
}

TEST(ExpressionOp, AKeyableVariableFollowsItsControl) {
    ExpressionRun expression;
    expression.set("variables", std::string(R"({"amount": {"value": 0.5, "control": "k"}})"));
    // The scalp is listed while the node still gives a field. Once value() has switched the
    // output, the control is the one input left.
    EXPECT_EQ(expression.node->graphInputsRead(), (std::vector<std::string>{"scalp", "control:k"}));
    // No input "control:k" is set yet, so the variable falls back on its stored 0.5.
    const auto unset = expression.value("$amount");
    EXPECT_EQ(std::get<double>(unset->value), 0.5);
    EXPECT_TRUE(unset->timeVarying) << "keyable, so it may change on another frame";
    EXPECT_EQ(expression.node->graphInputsRead(), std::vector<std::string>{"control:k"});

    // The control's 0.9 now replaces the stored 0.5. The comparison is made in float because 0.9f
    // widened to double is not the double 0.9.
    expression.inputs.set("control:k", constantField(0.9f));
    EXPECT_FLOAT_EQ(static_cast<float>(expression.number("$amount")), 0.9f);

    // value() left the node in value mode, so field mode has to be asked for again.
    expression.set("output", std::string("field"));
    const auto field = sharedInput<FieldValue>(expression.run());
    EXPECT_FLOAT_EQ(field->atRoot(StrandRoot{}), 0.9f) << "the field's variables are keyed too";
}

TEST(ExpressionOp, AValueReadsNothingPerStrand) {
    // The last formula would not pick u at an ordinary frame, yet it is refused: what counts is
    // what the formula mentions, not the branch taken.
    const char* const refused[] = {
        "u",          "index",      "length",        "t",       "rand()",
        "rand(0, 1)", "map(\"m\")", "cmap(\"m\").x", "clumpId", "frame > 1e9 ? u : 0"};
    // A painted map "m", so that the map calls compile.
    auto scalp = std::make_shared<ScalpMesh>(*fieldstest::twoPieceScalp());
    // A colour set has one colour per triangle corner, so two triangles take six.
    scalp->setColorSet("m", std::vector<ScalpMesh::Color>(6, {0.5f, 0.5f, 0.5f, 1}));
    auto maps = std::make_shared<MapCatalogValue>();
    maps->entries["m"] = {"vertices", "", 1};
    for (const char* text : refused) {
        ExpressionRun expression;
        expression.inputs.set("scalp", std::shared_ptr<const ScalpMesh>(scalp));
        expression.inputs.set("maps", std::shared_ptr<const MapCatalogValue>(maps));
        expression.set("output", std::string("value"));
        expression.set("expression", std::string(text));
        EXPECT_EQ(expression.error(), kPerStrand) << text;
    }
    // No scalp and no maps are connected here. Frame and time are 0 in the untouched context, so
    // the sum is 0 + 2.
    ExpressionRun allowed;
    allowed.set("variables", std::string(R"({"a": 2})"));
    EXPECT_EQ(allowed.number("max(frame, time) + abs(-$a)"), 2.0);
}

} // namespace
} // namespace velloran
