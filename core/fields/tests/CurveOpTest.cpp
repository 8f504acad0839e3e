/*
 * Runs a Curve node with different parameters and compares the ramp it puts out: range mapping,
 * flipping, ease sampling, a ramp without keys and the linear flag. Expected keys are mostly
 * compared exactly, with numbers chosen so that float arithmetic does not round them.
 */
#include "fields/CurveOp.h"

#include "nodeFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fieldstest::makeNode;
using fieldstest::NodeInputs;

Ramp rampOf(std::vector<RampKey> keys) {
    Ramp ramp;
    ramp.keys = std::move(keys);
    return ramp;
}

// Keeps one node for a whole test, so parameters set before one run still hold in the next.
struct CurveRun {
    std::unique_ptr<Operator> node = makeNode(registerCurveOperator, "Curve");
    NodeInputs none;

    Ramp run() { return *sharedInput<Ramp>(node->evaluate(none.context, {})); }
};

TEST(CurveOp, MapsTheCurveIntoTheOutputRange) {
    CurveRun curve;
    EXPECT_EQ(curve.run().keys, (std::vector<RampKey>{{0, 0}, {1, 1}})) << "the defaults";
    curve.node->params().set("min", 2.0);
    curve.node->params().set("max", 2.0);
    EXPECT_EQ(curve.run().keys, (std::vector<RampKey>{{0, 2}, {1, 2}}));
    // A minimum above the maximum turns the curve over: the scale is -1, so 0.25 becomes 1 - 0.25
    // = 0.75 and 0.875 becomes 0.125.
    curve.node->params().set("min", 1.0);
    curve.node->params().set("max", 0.0);
    curve.node->params().set("curve", rampOf({{0, 0.25f}, {0.5f, 0.875f}}));
    EXPECT_EQ(curve.run().keys, (std::vector<RampKey>{{0, 0.75f}, {0.5f, 0.125f}})) << "1 - curve";
}

TEST(CurveOp, FlipsKeepingThePositionsAscending) {
    CurveRun curve;
    // The key at 1 moves to 0 and the one at 0.25 to 0.75, each keeping its value, so the order of
    // the keys swaps.
    curve.node->params().set("curve", rampOf({{0.25f, 0.125f}, {1, 0.875f}}));
    curve.node->params().set("flip", true);
    EXPECT_EQ(curve.run().keys, (std::vector<RampKey>{{0, 0.875f}, {0.75f, 0.125f}}));
}

TEST(CurveOp, EaseSamplesSixtyFiveKeys) {
    CurveRun curve;
    curve.node->params().set("interpolation", std::string("ease"));
    curve.node->params().set("curve", rampOf({{0, 0}, {0.5f, 1}, {1, 0}}));
    const Ramp eased = curve.run();
    // Stops the test on a wrong count, since the lines below index the keys directly.
    ASSERT_EQ(eased.keys.size(), 65u);
    for (std::size_t i = 0; i < 65; ++i)
        EXPECT_EQ(eased.keys[i].position, static_cast<float>(i) / 64.0f) << i;
    EXPECT_FLOAT_EQ(eased.keys[32].value, 1.0f) << "a sample at a key is the key";
    EXPECT_FLOAT_EQ(eased.keys[16].value, 0.5f) << "half way a smoothstep is half";
    // Sample 8 lies at 0.125, a quarter of the way from the key at 0 to the one at 0.5, and
    // smoothstep gives 0.25 x 0.25 x (3 - 0.5).
    EXPECT_NEAR(eased.keys[8].value, 0.15625f, 1e-6f) << "t = 0.25: 0.0625 x 2.5";
    EXPECT_FALSE(eased.linear);
}

TEST(CurveOp, ARampWithoutKeys) {
    CurveRun curve;
    curve.node->params().set("curve", Ramp{});
    curve.node->params().set("max", 0.7);
    EXPECT_TRUE(curve.run().keys.empty()) << "smooth keeps no keys";
    curve.node->params().set("interpolation", std::string("ease"));
    const Ramp eased = curve.run();
    ASSERT_EQ(eased.keys.size(), 65u);
    // A ramp without keys reads 1 everywhere, so each sample is 0 + 0.7 x 1.
    for (const RampKey& key : eased.keys)
        EXPECT_FLOAT_EQ(key.value, 0.7f);
}

TEST(CurveOp, OnlyLinearIsLinear) {
    CurveRun curve;
    Ramp input = rampOf({{0, 0}, {1, 1}});
    // Set on the input so that the smooth case proves the flag comes from the interpolation and
    // not from the incoming ramp.
    input.linear = true;
    curve.node->params().set("curve", input);
    for (const auto& [interpolation, linear] :
         {std::pair{"smooth", false}, {"linear", true}, {"bogus", false}, {"ease", false}}) {
        curve.node->params().set("interpolation", std::string(interpolation));
        EXPECT_EQ(curve.run().linear, linear) << interpolation;
    }
}

} // namespace
} // namespace velloran
