/*
 * Applies single dabs to a small flow set on a flat plane and checks which pins and sinks change,
 * the count returned and the indices recorded in the touched sets. Each case builds its own
 * fixture, because flowDab edits the set in place. Most radii are chosen so that only the intended
 * elements lie in reach, while the very large ones show that something other than distance keeps
 * an element unchanged.
 */
#include "brush/flowDab.h"

#include "brush/BrushToolSettings.h"
#include "brush/flowPins.h"
#include "brushFixtures.h"
#include "guides/FlowSet.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using brushtest::hardBrush;
using brushtest::rootOn;

// A three-pin line along x (pins 0 to 2, x = -0.4, 0, 0.4), a lone pin at (0, 0, 0.6) pointing
// along z, and a sink at (0.5, 0, -0.5).
FlowSet fixtureFlow(const ScalpMesh& plane) {
    FlowSet flow;
    for (int k = 0; k < 3; ++k) {
        // The index k serves as both position and order in the line, so pin k has seq k and the
        // expected neighbours can be read off the indices.
        FlowPin pin = makeFlowPin(plane, rootOn(plane, {-0.4f + 0.4f * k, 0, 0}), {1, 0, 0});
        pin.line = 0;
        pin.seq = k;
        flow.pins.push_back(pin);
    }
    // This pin keeps the default line value, which makes it a lone pin with no neighbours to take
    // a direction from.
    flow.pins.push_back(makeFlowPin(plane, rootOn(plane, {0, 0, 0.6f}), {0, 0, 1}));
    FlowSink sink;
    sink.location = rootOn(plane, {0.5f, 0, -0.5f});
    sink.radius = 0.2f;
    sink.angle = 70.0f;
    flow.sinks.push_back(sink);
    return flow;
}

Vec3f pinAt(const ScalpMesh& plane, const FlowSet& flow, std::size_t i) {
    return plane.positionAt(flow.pins[i].location);
}

TEST(flowDab, SinksGrowShrinkAndTurn) {
    const auto plane = brushtest::flatPlane();
    struct Case {
        BrushMode mode;
        float strength;
        float radius, angle;
    };
    // At strength 1 a length dab scales the radius by 1.05. At strength -100 the factor would be
    // far below zero, so it stops at 0.05 and the radius stays positive. Twist adds 0.1 radians,
    // which is 5.729578 degrees, and leaves the radius alone.
    const Case cases[] = {
        {BrushMode::length, 1.0f, 0.2f * 1.05f, 70.0f},
        {BrushMode::length, -100.0f, 0.2f * 0.05f, 70.0f},
        {BrushMode::twist, 1.0f, 0.2f, 70.0f + 5.729578f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(brushModeName(c.mode));
        FlowSet flow = fixtureFlow(*plane);
        FlowTouched touched;
        const int64_t count = flowDab(flow, *plane, hardBrush(c.mode, c.strength, 0.1f),
                                      {0.5f, 0, -0.5f}, {}, {}, nullptr, touched);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(touched.sinks, std::set<uint64_t>{0});
        EXPECT_FLOAT_EQ(flow.sinks[0].radius, c.radius);
        EXPECT_FLOAT_EQ(flow.sinks[0].angle, c.angle);
    }
}

TEST(flowDab, CombMovesALinePinAndPointsTheWholeLineAlongIt) {
    const auto plane = brushtest::flatPlane();
    FlowSet flow = fixtureFlow(*plane);
    FlowTouched touched;
    // With radius 0.1 only pin 1 at the origin is in reach, and it moves by the full step of 0.2
    // along z. Its neighbours keep their places but have to turn, because their directions depend
    // on where pin 1 now lies.
    const int64_t count = flowDab(flow, *plane, hardBrush(BrushMode::comb, 1.0f, 0.1f), {0, 0, 0},
                                  {0, 0, 0.2f}, {}, nullptr, touched);
    EXPECT_EQ(count, 3) << "the moved pin and the two that only turned";
    EXPECT_EQ(touched.pins, (std::set<uint64_t>{0, 1, 2}));
    EXPECT_NEAR(pinAt(*plane, flow, 1).z, 0.2f, 1e-6f);
    const Vec3f q0 = pinAt(*plane, flow, 0), q1 = pinAt(*plane, flow, 1),
                q2 = pinAt(*plane, flow, 2);
    // An end pin points along its one segment, while the middle pin points from its previous to
    // its next neighbour. So pin 1 still points along x although it has moved off the line.
    const Vec3f expected[] = {normalized(q1 - q0), normalized(q2 - q0), normalized(q2 - q1)};
    for (std::size_t k = 0; k < 3; ++k) {
        const Vec3f d = flowPinDirection(*plane, flow.pins[k]);
        EXPECT_NEAR(d.x, expected[k].x, 1e-5f) << k;
        EXPECT_NEAR(d.z, expected[k].z, 1e-5f) << k;
    }

    // A lone pin turns to the stroke; a zero step changes nothing.
    FlowSet lone = fixtureFlow(*plane);
    EXPECT_EQ(flowDab(lone, *plane, hardBrush(BrushMode::comb, 1.0f, 0.1f), {0, 0, 0.6f},
                      {0.1f, 0, 0}, {}, nullptr, touched),
              1);
    const Vec3f d = flowPinDirection(*plane, lone.pins[3]);
    EXPECT_NEAR(d.x, 1.0f, 1e-5f);
    const FlowSet still = fixtureFlow(*plane);
    FlowSet same = still;
    // Radius 2 covers the whole fixture, so the zero count comes from the zero step and not from a
    // lack of reach.
    EXPECT_EQ(flowDab(same, *plane, hardBrush(BrushMode::comb, 1.0f, 2.0f), {0, 0, 0}, {}, {},
                      nullptr, touched),
              0);
    EXPECT_EQ(same, still);
}

TEST(flowDab, AttractMovesATenthOfTheWay) {
    const auto plane = brushtest::flatPlane();
    FlowSet flow = fixtureFlow(*plane);
    FlowTouched touched;
    // Only the lone pin at (0, 0, 0.6) is within 0.25 of the point.
    const int64_t count = flowDab(flow, *plane, hardBrush(BrushMode::attract, 1.0f, 0.25f),
                                  {0, 0.1f, 0.4f}, {}, {}, nullptr, touched);
    EXPECT_EQ(count, 1);
    const Vec3f at = pinAt(*plane, flow, 3);
    EXPECT_NEAR(at.z, 0.58f, 1e-6f);
    EXPECT_NEAR(at.y, 0.0f, 1e-6f) << "then onto the scalp";
}

TEST(flowDab, SkippedAndOffScalpElementsStayAndSmoothRelaxesAgainstTheOldState) {
    const auto plane = brushtest::flatPlane();
    FlowSet flow = fixtureFlow(*plane);
    flow.pins[1].location = rootOn(*plane, {0, 0, 0.1f}); // the middle pin off the line
    FlowTouched skip;
    skip.pins = {0, 2, 3};
    FlowTouched touched;
    const FlowSet before = flow;
    // Pins 0 and 2 have their middle at z = 0, so pin 1 goes half way from 0.1 to 0.05. The
    // skipped pins still serve as neighbours although they may not move themselves. The sink is in
    // reach and not skipped, yet the count of 1 shows that smooth leaves it out.
    EXPECT_EQ(flowDab(flow, *plane, hardBrush(BrushMode::smooth, 1.0f, 5.0f), {0, 0, 0}, {}, {},
                      &skip, touched),
              1);
    EXPECT_NEAR(pinAt(*plane, flow, 1).z, 0.05f, 1e-6f) << "half way to its neighbours' middle";
    for (const std::size_t i : {0, 2, 3})
        EXPECT_EQ(flow.pins[i], before.pins[i]);

    FlowSet off = fixtureFlow(*plane);
    // Only the first pin loses its place on the scalp. The other pins of the line are still valid
    // and in reach, but without that end there is no straight line to move them to, so the whole
    // line stays.
    off.pins[0].location.face = 99;
    const FlowSet offBefore = off;
    FlowTouched none;
    EXPECT_EQ(flowDab(off, *plane, hardBrush(BrushMode::straighten, 1.0f, 5.0f), {0, 0, 0}, {}, {},
                      nullptr, none),
              0)
        << "a line whose first pin is off the scalp is not straightened";
    EXPECT_EQ(off, offBefore);
}

TEST(flowDab, EraseRemovesWhatWeighsHalfOrMore) {
    const auto plane = brushtest::flatPlane();
    // With a hard brush the weight inside the radius equals the strength, so 0.4 stays below the
    // erase threshold of one half and 1.0 passes it.
    for (const float strength : {0.4f, 1.0f}) {
        FlowSet flow = fixtureFlow(*plane);
        FlowTouched touched;
        // Distances from the centre are 0.36 to pin 1, 0.22 to pin 2 and 0.36 to the sink, all
        // within 0.5. Pin 0 at 0.73 and the lone pin at 0.85 stay, which leaves two of the five
        // elements.
        const int64_t removed = flowDab(flow, *plane, hardBrush(BrushMode::erase, strength, 0.5f),
                                        {0.3f, 0, -0.2f}, {}, {}, nullptr, touched);
        EXPECT_EQ(removed, strength < 0.5f ? 0 : 3) << "pins 1 and 2 and the sink";
        EXPECT_EQ(flow.pins.size() + flow.sinks.size(), 5u - removed);
        // Touched pins are recorded by index, and removing pins shifts the indices after them, so
        // an erase records none.
        EXPECT_TRUE(touched.pins.empty());
    }
    FlowSet flow = fixtureFlow(*plane);
    FlowTouched touched;
    // Lift has no effect on flow elements: even a radius covering everything and a non-zero step
    // must give a count of 0 and an unchanged set.
    EXPECT_EQ(flowDab(flow, *plane, hardBrush(BrushMode::lift, 1.0f, 5.0f), {0, 0, 0}, {1, 0, 0},
                      {}, nullptr, touched),
              0);
    EXPECT_EQ(flow, fixtureFlow(*plane));
}

} // namespace
} // namespace velloran
