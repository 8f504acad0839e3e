/*
 * Checks the helpers that make, move, turn and group flow pins. Moving and turning either succeed
 * and keep the pin's line and seq, or return false and leave the pin as it was. Grouping returns,
 * for each line number, the pin indices in seq order.
 */
#include "brush/flowPins.h"

#include "brushFixtures.h"
#include "guides/FlowSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(flowPins, BlendDirectionsKeepsTheFirstWhenTheyCancel) {
    // Half of each opposite vector sums to zero, which cannot be normalized, so the first
    // direction is returned instead.
    EXPECT_EQ(blendDirections({1, 0, 0}, {-1, 0, 0}, 0.5f), (Vec3f{1, 0, 0}));
    const Vec3f half = blendDirections({1, 0, 0}, {0, 1, 0}, 0.5f);
    EXPECT_FLOAT_EQ(half.x, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(half.y, std::sqrt(0.5f));
}

TEST(flowPins, MoveAndTurnKeepThePinWhenItCannotBeMade) {
    const auto plane = brushtest::flatPlane();
    FlowPin pin = makeFlowPin(*plane, plane->closestPoint({0, 0, 0}, 1.0f).location, {1, 0, 0});
    pin.line = 3;
    pin.seq = 2;
    const FlowPin before = pin;
    // The plane's normal is y, so this direction has no part along the surface to point the pin
    // to.
    EXPECT_FALSE(turnFlowPin(*plane, pin, {0, 1, 0})) << "along the normal";
    EXPECT_EQ(pin, before);
    // The target floats 0.3 above the plane; the pin lands on the closest surface point, hence y =
    // 0 below.
    ASSERT_TRUE(moveFlowPin(*plane, pin, {0.5f, 0.3f, 0.2f}, {0, 0, 1}));
    EXPECT_EQ(pin.line, 3);
    EXPECT_EQ(pin.seq, 2);
    const Vec3f at = plane->positionAt(pin.location);
    EXPECT_NEAR(at.x, 0.5f, 1e-6f);
    EXPECT_NEAR(at.y, 0.0f, 1e-6f);
    Vec3f normal;
    const Vec3f d = flowPinDirection(*plane, pin, &normal);
    EXPECT_NEAR(d.z, 1.0f, 1e-6f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
}

TEST(flowPins, LinesAreOrderedBySeqWithTiesInIndexOrder) {
    FlowSet flow;
    const int32_t lines[] = {1, -1, 1, 0, 1, 1};
    const int32_t seqs[] = {5, 0, 2, 0, 2, 0};
    for (int i = 0; i < 6; ++i) {
        FlowPin pin;
        pin.line = lines[i];
        pin.seq = seqs[i];
        flow.pins.push_back(pin);
    }
    const auto grouped = flowLines(flow);
    ASSERT_EQ(grouped.size(), 2u);
    EXPECT_EQ(grouped.at(0), (std::vector<uint64_t>{3}));
    EXPECT_EQ(grouped.at(1), (std::vector<uint64_t>{5, 2, 4, 0}));
}

} // namespace
} // namespace velloran
