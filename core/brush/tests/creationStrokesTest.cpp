/*
 * Covers the strokes that add things to a groom: guides, parts, flow pins and sinks, with most
 * cases mirrored across x = 0. Each call edits the set it is given and repeats its work on the
 * mirror side, unless the mirror copy would fall on or too near the first. Flow strokes also comb
 * or erase the pins that a weight callback picks. Expected positions are worked out on a flat
 * plane, where they can be checked by hand.
 */
#include "brush/creationStrokes.h"

#include "brush/flowPins.h"
#include "brushFixtures.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

using brushtest::flatPlane;

BrushToolSettings mirroredInX() {
    BrushToolSettings settings;
    settings.brush.symmetryAxis = 0;
    settings.brush.symmetryCenter = 0.0f;
    // With neighbor matching off, a new guide's shape does not depend on guides already there.
    settings.newGuides.matchNeighbors = false;
    return settings;
}

TEST(creationStrokes, PlacementGroupFollowsTheBrushLevel) {
    GuideHierarchy guides;
    const uint32_t primary = guides.addGroup("primary", 0);
    BrushParams brush;
    // Level 2 needs parents at level 1, but the hierarchy has just the root group, so the call
    // must throw.
    brush.level = 2;
    try {
        placementGroup(guides, brush);
        ADD_FAILURE() << "level 2 has no parents";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "no guides at level 1 to be the parents");
    }
    brush.level = 1;
    EXPECT_EQ(placementGroup(guides, brush), "primary_children");
    // The second call finds the group the first one made and must not add another.
    EXPECT_EQ(placementGroup(guides, brush), "primary_children");
    ASSERT_EQ(guides.groups.size(), 2u) << "made once";
    EXPECT_EQ(guides.groups[1].parent, primary);
    brush.level = -1;
    EXPECT_EQ(placementGroup(guides, brush), "primary");
    brush.group = "nowhere";
    EXPECT_EQ(placementGroup(guides, brush), "nowhere") << "a named group is taken as it is";
    GuideHierarchy empty;
    // For an empty hierarchy the name comes back but no group is made; adding the group is left to
    // the caller.
    EXPECT_EQ(placementGroup(empty, BrushParams{}), "primary");
    EXPECT_TRUE(empty.groups.empty());
}

TEST(creationStrokes, PlacingAndDrawingRepeatOnTheMirrorSideOnlyOffThePlane) {
    const auto plane = flatPlane();
    const BrushToolSettings settings = mirroredInX();
    // At x = 0 the point is its own mirror and counts once; at 0.3 the mirror lies 0.6 away and
    // gets a guide too.
    for (const auto& [x, count] : {std::pair{0.0f, 1}, std::pair{0.3f, 2}}) {
        GuideHierarchy guides;
        const SurfacePoint hit = plane->closestPoint({x, 0, 0.2f}, 1.0f);
        EXPECT_EQ(placeGuidesAt(guides, *plane, settings, hit, false), count) << x;
        EXPECT_EQ(guides.guides.size(), static_cast<std::size_t>(count)) << x;
        EXPECT_EQ(guides.group(guides.guides[0].group)->name, "primary");

        GuideHierarchy drawn;
        drawGuideStroke(drawn, *plane, settings, {{x, 0, 0}, {x, 0.5f, 0}});
        EXPECT_EQ(drawn.guides.size(), static_cast<std::size_t>(count)) << x;
    }
    GuideHierarchy guides;
    BrushToolSettings spaced = settings;
    // The point 0.1 and its mirror -0.1 are 0.2 apart, less than the spacing of 0.25.
    spaced.newGuides.spacing = 0.25f;
    const SurfacePoint hit = plane->closestPoint({0.1f, 0, 0}, 1.0f);
    EXPECT_EQ(placeGuidesAt(guides, *plane, spaced, hit, true), 1) << "the mirror is too near";
}

TEST(creationStrokes, APartOnTheMirrorPlaneIsAddedOnce) {
    const auto plane = flatPlane();
    BrushToolSettings settings = mirroredInX();
    settings.partName = "crown";
    PartSet onPlane;
    addPartStroke(onPlane, *plane, settings, {{0, 0, -0.5f}, {0, 0, 0.5f}});
    EXPECT_EQ(onPlane.parts.size(), 1u);
    PartSet beside;
    addPartStroke(beside, *plane, settings, {{0.3f, 0, -0.5f}, {0.3f, 0, 0.5f}});
    ASSERT_EQ(beside.parts.size(), 2u);
    EXPECT_EQ(beside.parts[0].name, "crown");
    // The mirror copy cannot share the name, so a number is added to it.
    EXPECT_EQ(beside.parts[1].name, "crown1");
    EXPECT_LT(plane->positionAt(beside.parts[1].points[0]).x, 0.0f);
}

// Eleven points 0.1 apart along z at x = 0.5.
std::vector<Vec3f> strokeAlongZ() {
    std::vector<Vec3f> stroke;
    for (int i = 0; i <= 10; ++i)
        stroke.push_back({0.5f, 0, -0.5f + 0.1f * static_cast<float>(i)});
    return stroke;
}

// Weighs each existing pin 0, so a stroke neither combs nor erases and just lays new pins.
const FlowStrokeWeight noWeight = [](const Vec3f&, std::size_t) { return 0.0f; };

TEST(creationStrokes, AFlowStrokeLaysALineOfPinsOnEachSide) {
    const auto plane = flatPlane();
    FlowSet flow;
    // Stroke points are 0.1 apart, so the first one at least 0.19 from the last pin is two steps
    // on. That puts pins at z = -0.5, -0.3 and so on to 0.5, six on each side.
    applyFlowStroke(flow, *plane, mirroredInX(), strokeAlongZ(), noWeight, 0.19f, false);
    ASSERT_EQ(flow.pins.size(), 12u);
    for (std::size_t i = 0; i < flow.pins.size(); ++i) {
        const FlowPin& pin = flow.pins[i];
        const Vec3f at = plane->positionAt(pin.location);
        EXPECT_EQ(pin.line, i < 6 ? 0 : 1) << i;
        // seq starts again at 0 on the mirror line.
        EXPECT_EQ(pin.seq, static_cast<int32_t>(i % 6)) << i;
        EXPECT_NEAR(at.x, i < 6 ? 0.5f : -0.5f, 1e-5f) << i;
        EXPECT_NEAR(at.z, -0.5f + 0.2f * static_cast<float>(i % 6), 1e-5f) << i;
        // Mirroring in x leaves the z direction as it is, so both lines point the same way.
        EXPECT_NEAR(flowPinDirection(*plane, pin).z, 1.0f, 1e-5f) << i;
    }
}

TEST(creationStrokes, NewPinsKeepThreeQuartersOfTheSpacingFromOthers) {
    const auto plane = flatPlane();
    FlowSet flow;
    flow.pins.push_back(
        makeFlowPin(*plane, plane->closestPoint({0.5f, 0, 0}, 1.0f).location, {1, 0, 0}));
    BrushToolSettings settings;
    applyFlowStroke(flow, *plane, settings, strokeAlongZ(), noWeight, 0.19f, false);
    std::vector<float> laid;
    // New pins are appended, so index 0 is still the pin that was there before.
    for (std::size_t i = 1; i < flow.pins.size(); ++i) {
        EXPECT_EQ(flow.pins[i].line, 0);
        laid.push_back(plane->positionAt(flow.pins[i].location).z);
    }
    ASSERT_EQ(laid.size(), 4u);
    // Three quarters of 0.19 is 0.1425. The points at z = -0.1, 0 and 0.1 are nearer than that to
    // the old pin at 0, so laying resumes at 0.2, and 0.4 is the next point far enough on.
    const float expected[] = {-0.5f, -0.3f, 0.2f, 0.4f};
    for (std::size_t i = 0; i < laid.size(); ++i)
        EXPECT_NEAR(laid[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(flow.pins[0].line, -1) << "unweighted pins stay";
}

TEST(creationStrokes, AFlowStrokeCombsOrErasesTheWeightedPins) {
    const auto plane = flatPlane();
    FlowSet flow;
    for (const float x : {-0.5f, 0.5f})
        flow.pins.push_back(
            makeFlowPin(*plane, plane->closestPoint({x, 0, 0}, 1.0f).location, {1, 0, 0}));
    // Picks the pin at x = 0.5 and leaves the one at -0.5 out, so the second shows what must stay
    // untouched.
    const FlowStrokeWeight rightHalf = [](const Vec3f& p, std::size_t) {
        return p.x > 0 ? 1.0f : 0.0f;
    };
    FlowSet combed = flow;
    applyFlowStroke(combed, *plane, BrushToolSettings{}, strokeAlongZ(), rightHalf, 0.0f, false);
    ASSERT_EQ(combed.pins.size(), 2u) << "spacing 0 lays nothing";
    EXPECT_EQ(combed.pins[0], flow.pins[0]);
    // The combed pin turned from +x to the stroke's own direction, +z.
    EXPECT_NEAR(flowPinDirection(*plane, combed.pins[1]).z, 1.0f, 1e-5f);

    FlowSet erased = flow;
    applyFlowStroke(erased, *plane, BrushToolSettings{}, strokeAlongZ(), rightHalf, 0.19f, true);
    // An erasing stroke lays no pins, even with a spacing above 0.
    ASSERT_EQ(erased.pins.size(), 1u);
    EXPECT_EQ(erased.pins[0], flow.pins[0]);
}

TEST(creationStrokes, SinksAreLaidOnceNearTheMirrorPlaneAndTwiceElsewhere) {
    const auto plane = flatPlane();
    BrushToolSettings settings = mirroredInX();
    settings.flowSink = "whorl";
    FlowSet near;
    // The mirror lies 0.04 from the point, under a quarter of the radius.
    addFlowSinks(near, *plane, settings, {{0.02f, 0, 0}}, 0.2f, false);
    EXPECT_EQ(near.sinks.size(), 1u);
    FlowSet apart;
    addFlowSinks(apart, *plane, settings, {{0.3f, 0, 0}}, 0.2f, false);
    ASSERT_EQ(apart.sinks.size(), 2u);
    EXPECT_EQ(apart.sinks[0].angle, 70.0f);
    // A mirrored whorl turns the other way, so its angle changes sign while its radius stays.
    EXPECT_EQ(apart.sinks[1].angle, -70.0f);
    EXPECT_EQ(apart.sinks[1].radius, 0.2f);
    EXPECT_NEAR(plane->positionAt(apart.sinks[1].location).x, -0.3f, 1e-5f);

    // The click at 0.35 is 0.05 from the sink at 0.3, inside the radius of 0.1, and its mirror
    // reaches the other sink in the same way.
    addFlowSinks(apart, *plane, settings, {{0.35f, 0, 0}}, 0.1f, true);
    EXPECT_TRUE(apart.sinks.empty()) << "the click and its mirror erase";

    // An unknown sink name must throw before the set is changed.
    settings.flowSink = "spiral";
    FlowSet unchanged;
    EXPECT_THROW(addFlowSinks(unchanged, *plane, settings, {{0.3f, 0, 0}}, 0.2f, false),
                 std::invalid_argument);
    EXPECT_TRUE(unchanged.sinks.empty());
}

} // namespace
} // namespace velloran
