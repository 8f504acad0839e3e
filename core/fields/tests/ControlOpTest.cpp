/*
 * Checks that a Control node looks up a host input under "control:" plus its name and returns the
 * field found there. Without a usable field it falls back to a constant field made from its
 * "default" parameter.
 */
#include "fields/ControlOp.h"

#include "graph/FieldValue.h"
#include "nodeFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fieldstest::makeNode;
using fieldstest::NodeInputs;

TEST(ControlOp, PassesTheHostsFieldOnElseItsDefault) {
    const auto node = makeNode(registerControlOperator, "Control");
    node->params().set("name", std::string("c"));
    node->params().set("default", 0.3);
    EXPECT_EQ(node->graphInputsRead(), std::vector<std::string>{"control:c"});

    // Nothing is set under the key yet, so both the bound and the value must come from the
    // default.
    NodeInputs inputs;
    const auto absent = sharedInput<FieldValue>(node->evaluate(inputs.context, {}));
    EXPECT_FLOAT_EQ(absent->maxValue(), 0.3f);
    EXPECT_FLOAT_EQ(absent->atRoot({}), 0.3f);

    const std::shared_ptr<const FieldValue> keyed = constantField(0.9f);
    inputs.set("control:c", keyed);
    // Compares the shared pointers, so an equal field in a new object would fail.
    EXPECT_EQ(sharedInput<FieldValue>(node->evaluate(inputs.context, {})), keyed)
        << "the very field, not a copy";

    // Replaces the field under the same key with a value that is no field; the node must return
    // its default and not an empty result.
    inputs.set("control:c", PortValue{std::make_shared<const UniformValue>()});
    EXPECT_FLOAT_EQ(sharedInput<FieldValue>(node->evaluate(inputs.context, {}))->maxValue(), 0.3f)
        << "an input of another kind counts as absent";
}

TEST(ControlOp, AnEmptyNameReadsTheBareControlInput) {
    const auto node = makeNode(registerControlOperator, "Control");
    node->params().set("name", std::string());
    EXPECT_EQ(node->graphInputsRead(), std::vector<std::string>{"control:"});
    NodeInputs inputs;
    const std::shared_ptr<const FieldValue> keyed = constantField(2.0f);
    inputs.set("control:", keyed);
    EXPECT_EQ(sharedInput<FieldValue>(node->evaluate(inputs.context, {})), keyed);
}

} // namespace
} // namespace velloran
