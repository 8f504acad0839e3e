/*
 * Evaluates a FieldCombine node on constant fields, where one sample stands for the whole result.
 * It checks the number used when b is unconnected, both ends of the mix mode and the messages of
 * the refusals.
 */
#include "fields/FieldCombineOp.h"

#include "graph/FieldValue.h"
#include "nodeFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fieldstest::makeNode;
using fieldstest::NodeInputs;
using fieldstest::thrownMessage;

// Inputs go by position, a first and then b. The sampled root is arbitrary, as the tests pass
// constant fields.
float combined(Operator& node, std::vector<PortValue> inputs) {
    NodeInputs none;
    const auto field = sharedInput<FieldValue>(node.evaluate(none.context, inputs));
    return field->atRoot(StrandRoot{});
}

TEST(FieldCombineOp, JoinsAWithBOrTheNumberB) {
    const auto node = makeNode(registerFieldCombineOperator, "FieldCombine");
    const PortValue a = constantField(0.5f);
    const PortValue b = constantField(0.25f);
    node->params().set("b", 3.0);
    // The mode is still the default, multiply. An empty second input counts as unconnected: 0.5 *
    // 3 = 1.5, against 0.5 * 0.25 = 0.125 with the field.
    EXPECT_FLOAT_EQ(combined(*node, {a, {}}), 1.5f) << "multiply by the number b";
    EXPECT_FLOAT_EQ(combined(*node, {a, b}), 0.125f) << "a field on b replaces the number";

    node->params().set("mode", std::string("mix"));
    for (const auto& [fraction, expected] : {std::pair{0.0, 0.5f}, std::pair{1.0, 0.25f}}) {
        node->params().set("mix", fraction);
        EXPECT_FLOAT_EQ(combined(*node, {a, b}), expected) << "mix " << fraction;
    }
}

TEST(FieldCombineOp, RefusesUnknownModesAndAMissingA) {
    const auto node = makeNode(registerFieldCombineOperator, "FieldCombine");
    NodeInputs none;
    EXPECT_EQ(thrownMessage([&] { node->evaluate(none.context, {}); }),
              "FieldCombine: connect a field to 'a'");
    // The mode is checked on evaluation, not when it is set. A field is connected to a so that the
    // missing input is not what gets refused.
    node->params().set("mode", std::string("Add"));
    EXPECT_EQ(thrownMessage([&] { node->evaluate(none.context, {constantField(1.0f)}); }),
              "FieldCombine: unknown mode 'Add'");
}

} // namespace
} // namespace velloran
