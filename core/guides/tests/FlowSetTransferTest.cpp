/*
 * Carries a flow set from one scalp to another in two ways and checks what survives.
 * FlowSet::transfer goes through a BoundsFit, drops the entries it cannot place and rebuilds the
 * pins, while remapFlowSet goes through a caller's location map and keeps each entry in its slot.
 * Both work on the set from drawn, which the tests index by number, and worldOf turns
 * frame-relative directions into world ones so that they can be compared across surfaces.
 */
#include "guides/FlowSet.h"

#include "guides/tests/hierarchyFixtures.h"
#include "mesh/BoundsFit.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "mesh/noDistanceLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

using testkit::flatScalp;

// Pins along +x (unnormalised, tilted), +y on a line, along the normal, and off the scalp;
// sinks on and off the scalp.
FlowSet drawn(const ScalpMesh& scalp) {
    FlowSet flow;
    const StrandRoot a = scalp.closestPoint({-0.3f, 0.2f, 0}, kNoDistanceLimit).location;
    const StrandRoot b = scalp.closestPoint({0.4f, -0.1f, 0}, kNoDistanceLimit).location;
    // The order of these entries matters: the tests expect pins 0 and 1 and sink 0 to survive a
    // transfer, and pin 3 and sink 1 to be the ones off the scalp.
    flow.pins.push_back({a, {2.0f, 0.0f, 0.5f}, -1, 0});
    flow.pins.push_back({b, {0.0f, 1.0f, 0.0f}, 3, 7});
    flow.pins.push_back({b, {0.0f, 0.0f, 1.0f}, -1, 0});
    flow.pins.push_back({{-1, 0, 0}, {1, 0, 0}, -1, 0});
    flow.sinks.push_back({b, 70.0f, 0.5f});
    flow.sinks.push_back({{100000, 0, 0}, 0.0f, 1.0f});
    return flow;
}

// A pin's direction is stored in the frame of its own triangle, so equal components on two
// triangles can mean different world directions.
Vec3f worldOf(const ScalpMesh& scalp, const FlowPin& pin) {
    return flowSurfaceFrame(scalp, pin.location).toWorld(pin.dir);
}

TEST(FlowSetTransfer, IdentityKeepsUsablePinsMadeAfresh) {
    const ScalpMesh scalp = flatScalp(1.0f);
    const FlowSet flow = drawn(scalp);
    const FlowSet moved = flow.transfer(scalp, scalp, BoundsFit{});
    ASSERT_EQ(moved.pins.size(), 2u); // along the normal, and off the scalp: dropped
    // The dropped pins are the last two, so survivors have the same index in both sets.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(moved.pins[i].location, flow.pins[i].location) << i;
        EXPECT_EQ(moved.pins[i].dir.z, 0.0f) << i;
        EXPECT_NEAR(length(moved.pins[i].dir), 1.0f, 1e-6f) << i;
    }
    // The drawn (2, 0, 0.5) loses its normal part and is scaled from length 2 to 1.
    EXPECT_NEAR(moved.pins[0].dir.x, 1.0f, 1e-6f);
    EXPECT_EQ(moved.pins[1].line, 3);
    EXPECT_EQ(moved.pins[1].seq, 7);
    ASSERT_EQ(moved.sinks.size(), 1u);
    EXPECT_EQ(moved.sinks[0], flow.sinks[0]);
}

TEST(FlowSetTransfer, ScaleCarriesSinkRadiiAndPositions) {
    const ScalpMesh oldScalp = flatScalp(1.0f);
    const ScalpMesh newScalp = flatScalp(4.0f);
    const FlowSet flow = drawn(oldScalp);
    const BoundsFit fit{{0, 0, 0}, {0.5f, 0, 0}, 2.0f};
    const FlowSet moved = flow.transfer(oldScalp, newScalp, fit);
    ASSERT_EQ(moved.sinks.size(), 1u);
    // The radius 0.5 times the fit's scale 2 gives 1.
    EXPECT_EQ(moved.sinks[0].radius, 1.0f);
    const Vec3f expected = fit.apply(oldScalp.positionAt(flow.sinks[0].location));
    // Faces and barycentrics of two meshes can't be compared directly, so the check is made on
    // positions.
    EXPECT_NEAR(length(newScalp.positionAt(moved.sinks[0].location) - expected), 0.0f, 1e-5f);
    ASSERT_EQ(moved.pins.size(), 2u);
    EXPECT_NEAR(length(worldOf(newScalp, moved.pins[1]) - Vec3f{0, 1, 0}), 0.0f, 1e-6f);
}

TEST(FlowSetTransfer, NoFacesIsAnErrorEvenForNoFlow) {
    const ScalpMesh scalp = flatScalp(1.0f);
    const ScalpMesh noFaces;
    // The empty set has nothing to place, yet must throw too, so the check on the new scalp can't
    // depend on there being entries.
    for (const FlowSet& flow : {FlowSet{}, drawn(scalp)}) {
        try {
            flow.transfer(scalp, noFaces, BoundsFit{});
            ADD_FAILURE();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "transfer: the new scalp has no faces");
        }
    }
}

// Through a location map nothing is dropped: entries off either surface keep their direction.
TEST(FlowSetTransfer, RemapKeepsEveryEntry) {
    const ScalpMesh scalp = flatScalp(1.0f);
    FlowSet flow = drawn(scalp);
    // Pin 0 is put on face 0 so that the map below is certain to move it to face 1.
    flow.pins[0].location = {0, 0.2f, 0.2f};
    const FlowSet moved = remapFlowSet(flow, scalp, scalp, [](const StrandRoot& l) {
        return l.face == 0 ? StrandRoot{1, l.u, l.v} : l;
    });
    ASSERT_EQ(moved.pins.size(), flow.pins.size());
    ASSERT_EQ(moved.sinks.size(), flow.sinks.size());
    EXPECT_EQ(moved.pins[3], flow.pins[3]);
    EXPECT_EQ(moved.sinks[1], flow.sinks[1]);
    // Triangle 1's first edge is a diagonal: the frame turns, the world direction stays exactly.
    EXPECT_EQ(moved.pins[0].location, (StrandRoot{1, 0.2f, 0.2f}));
    const Vec3f world = worldOf(scalp, flow.pins[0]);
    const FlowFrame frame = flowSurfaceFrame(scalp, moved.pins[0].location);
    // The direction is only re-expressed in the new frame, with its normal part and its length
    // kept; nothing is flattened or normalised as in a transfer.
    EXPECT_EQ(moved.pins[0].dir, (Vec3f{dot(frame.tangent, world), dot(frame.bitangent, world),
                                        dot(frame.normal, world)}));
    EXPECT_NE(moved.pins[0].dir.x, flow.pins[0].dir.x);
    EXPECT_EQ(moved.pins[1].line, 3);
}

// One triangle whose normal has a dot of `c` with +z.
ScalpMesh tiltedTriangle(float c) {
    // n has unit length for c within -1 to 1. The second edge is n x e1, so the winding gives e1 x
    // (n x e1) = n, and the first edge stays +y for each tilt.
    const Vec3f n{std::sqrt(1.0f - c * c), 0.0f, c};
    const Vec3f e1{0, 1, 0};
    return ScalpMesh({{0, 0, 0}, e1, cross(n, e1)}, {{0, 1, 2}});
}

TEST(FlowSetTransfer, RemapTurnsWithTheNormalUnlessNearlyOpposite) {
    const ScalpMesh from = tiltedTriangle(1.0f);
    FlowSet flow;
    // With the first edge along +y and the normal +z, the bitangent is -x, so this pin points to
    // (-0.8, 0.6, 0) in the world.
    flow.pins.push_back({{0, 0.3f, 0.3f}, {0.6f, 0.8f, 0.0f}, -1, 0});
    const auto same = [](const StrandRoot& l) { return l; };
    const Vec3f world = worldOf(from, flow.pins[0]);

    // Between nearly opposite normals the axis of the turn is poorly defined, so the world
    // direction is kept as it was, even though it now leans slightly out of the new surface.
    const ScalpMesh opposite = tiltedTriangle(-0.9995f);
    const FlowPin kept = remapFlowSet(flow, from, opposite, same).pins.at(0);
    EXPECT_NEAR(length(worldOf(opposite, kept) - world), 0.0f, 1e-5f);

    // A quarter turn: the direction stays across the new normal.
    const ScalpMesh quarter = tiltedTriangle(0.0f);
    const FlowPin turned = remapFlowSet(flow, from, quarter, same).pins.at(0);
    EXPECT_NEAR(turned.dir.z, 0.0f, 1e-6f);
    EXPECT_NEAR(length(worldOf(quarter, turned)), 1.0f, 1e-6f);
    EXPECT_GT(length(worldOf(quarter, turned) - world), 0.1f);
}

} // namespace
} // namespace velloran
