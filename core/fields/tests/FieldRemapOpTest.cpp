/*
 * Feeds constant fields through a FieldRemap node and checks the default clamp to 0 to 1, an
 * inverted output range and the refusal without an input.
 */
#include "fields/FieldRemapOp.h"

#include "graph/FieldValue.h"
#include "nodeFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fieldstest::makeNode;
using fieldstest::NodeInputs;
using fieldstest::thrownMessage;

// The context is left empty: the node gets what it needs from its parameters and the one connected
// field.
std::shared_ptr<const FieldValue> remapped(Operator& node, float input) {
    NodeInputs none;
    return sharedInput<FieldValue>(node.evaluate(none.context, {constantField(input)}));
}

TEST(FieldRemapOp, TheDefaultPassesZeroToOneAndClampsTheRest) {
    const auto node = makeNode(registerFieldRemapOperator, "FieldRemap");
    for (const auto& [input, expected] :
         {std::pair{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {1.7f, 1.0f}})
        EXPECT_NEAR(remapped(*node, input)->atRoot({}), expected, 1e-6f) << input;
}

TEST(FieldRemapOp, AnInvertedOutputRangeKeepsItsUpperBound) {
    const auto node = makeNode(registerFieldRemapOperator, "FieldRemap");
    // With the ends swapped, 0.25 becomes 1 + 0.25 * (0 - 1) = 0.75. The maximum must then be
    // outMin, the larger end, and not outMax.
    node->params().set("outMin", 1.0);
    node->params().set("outMax", 0.0);
    const auto field = remapped(*node, 0.25f);
    EXPECT_NEAR(field->atRoot({}), 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(field->maxValue(), 1.0f);
}

TEST(FieldRemapOp, NeedsAFieldOnIn) {
    const auto node = makeNode(registerFieldRemapOperator, "FieldRemap");
    NodeInputs none;
    EXPECT_EQ(thrownMessage([&] { node->evaluate(none.context, {}); }),
              "FieldRemap: connect a field to 'in'");
    // An empty value in the first place is refused just like an empty input list.
    EXPECT_EQ(thrownMessage([&] { node->evaluate(none.context, {PortValue{}}); }),
              "FieldRemap: connect a field to 'in'");
}

} // namespace
} // namespace velloran
