/*
 * Samples the field of a FieldNoise node over a small scalp and checks its range, its reported
 * maximum and two edge cases: zero octaves and no scalp. The tests share sampled(), which
 * evaluates the node anew and reads the same roots in the same order, so two results can be
 * compared element by element.
 */
#include "fields/FieldNoiseOp.h"

#include "graph/FieldValue.h"
#include "nodeFixtures.h"
#include "scalpFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

using fieldstest::makeNode;
using fieldstest::NodeInputs;

// The noise at a grid of roots over both triangles of the scalp.
std::vector<float> sampled(Operator& node, NodeInputs& inputs) {
    const auto field = sharedInput<FieldValue>(node.evaluate(inputs.context, {}));
    std::vector<float> values;
    // Keeping i + j at 8 or less keeps the root inside its triangle, edges and corners included:
    // 45 roots per face, 90 values in all.
    for (int32_t face = 0; face < 2; ++face)
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; i + j <= 8; ++j)
                values.push_back(field->atRoot({face, i / 8.0f, j / 8.0f}));
    return values;
}

TEST(FieldNoiseOp, StaysWithinItsRange) {
    const auto node = makeNode(registerFieldNoiseOperator, "FieldNoise");
    node->params().set("min", 0.2);
    node->params().set("max", 0.8);
    node->params().set("frequency", 3.0);
    NodeInputs inputs;
    inputs.set("scalp", fieldstest::twoPieceScalp());
    const std::vector<float> values = sampled(*node, inputs);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    EXPECT_GE(*low, 0.2f);
    EXPECT_LE(*high, 0.8f);
    EXPECT_LT(*low, *high) << "a pattern, not one value";
    // The reported maximum is the upper end of the range, not the highest value sampled, so it
    // holds for roots the grid misses.
    const auto field = sharedInput<FieldValue>(node->evaluate(inputs.context, {}));
    EXPECT_FLOAT_EQ(field->maxValue(), 0.8f);
}

TEST(FieldNoiseOp, ZeroOctavesReadAsOne) {
    NodeInputs inputs;
    inputs.set("scalp", fieldstest::twoPieceScalp());
    // Built without the registry's limits, so that 0 reaches the value.
    FieldNoiseOp zero;
    zero.params().set("octaves", 0LL);
    FieldNoiseOp one;
    one.params().set("octaves", 1LL);
    EXPECT_EQ(sampled(zero, inputs), sampled(one, inputs));
}

// Without a scalp a root has no position to tell it from another, so the 90 samples must be equal.
TEST(FieldNoiseOp, WithoutAScalpGivesOneValue) {
    const auto node = makeNode(registerFieldNoiseOperator, "FieldNoise");
    NodeInputs none;
    const std::vector<float> values = sampled(*node, none);
    EXPECT_EQ(std::count(values.begin(), values.end(), values.front()),
              static_cast<std::ptrdiff_t>(values.size()));
}

} // namespace
} // namespace velloran
