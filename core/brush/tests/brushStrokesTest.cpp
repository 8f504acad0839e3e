/*
 * Runs whole strokes of guides, flow and parts over a flat plane and checks the count each stroke
 * returns. A stroke is cut into dabs, and the count is of distinct elements changed, except that
 * part cuts add up dab by dab. Most tests copy the input first, since a stroke edits the set it is
 * given in place. Hard falloff makes reach a plain question of distance against the radius.
 */
#include "brush/brushStrokes.h"

#include "brush/BrushToolSettings.h"
#include "brushFixtures.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using brushtest::flatPlane;
using brushtest::hardBrush;
using brushtest::rootOn;
using brushtest::uprightGuides;

TEST(brushStrokes, AGuideCombedAtTenDabsCountsOnce) {
    const auto plane = flatPlane();
    BrushParams brush = hardBrush(BrushMode::comb, 1.0f, 0.3f);
    brush.collide = false;
    // The second guide is 0.8 away, beyond the radius of 0.3, so it shows that the count and the
    // edit stop at the brush's reach.
    GuideHierarchy guides = uprightGuides(*plane, {0.0f, 0.8f});
    const GuideHierarchy before = guides;
    // Eleven points to and fro, each segment shorter than the spacing: ten dabs at the guide.
    std::vector<Vec3f> stroke;
    for (int i = 0; i < 11; ++i)
        stroke.push_back({0, 0.2f, i % 2 == 0 ? -0.02f : 0.02f});
    EXPECT_EQ(strokeGuides(guides, *plane, brush, stroke), 1);
    EXPECT_NE(guides.guides[0].points, before.guides[0].points);
    EXPECT_EQ(guides.guides[1].points, before.guides[1].points) << "out of reach";
}

TEST(brushStrokes, EmptyAndOnePointStrokesChangeNothing) {
    const auto plane = flatPlane();
    // Radius 2 holds both guides, so a result of 0 comes from the missing movement and not from
    // reach.
    BrushParams brush = hardBrush(BrushMode::comb, 1.0f, 2.0f);
    GuideHierarchy guides = uprightGuides(*plane, {0.0f, 0.8f});
    const GuideHierarchy before = guides;
    EXPECT_EQ(strokeGuides(guides, *plane, brush, {}), 0);
    EXPECT_EQ(strokeGuides(guides, *plane, brush, {{0, 0.2f, 0}}), 0) << "a zero step";
    EXPECT_EQ(guides.guides[0].points, before.guides[0].points);
    FlowSet flow;
    EXPECT_EQ(strokeFlow(flow, *plane, brush, {}), 0);
    PartSet parts;
    EXPECT_EQ(strokeParts(parts, *plane, brush, {}), 0);
}

// With symmetry on, a dab at x = 0 falls on its own mirror, and the guide there must still count
// once and end up the same by either route.
TEST(brushStrokes, SingleDabsMatchTheirStrokeOfOneSegment) {
    const auto plane = flatPlane();
    BrushParams brush = hardBrush(BrushMode::comb, 1.0f, 0.3f);
    brush.collide = false;
    brush.symmetryAxis = 0;
    GuideHierarchy byDab = uprightGuides(*plane, {0.0f, 0.8f});
    GuideHierarchy byStroke = byDab;
    // A segment shorter than the spacing is one dab with the whole segment as its step.
    EXPECT_EQ(brushGuides(byDab, *plane, brush, {0, 0.2f, 0}, {0, 0, 0.05f}, {}), 1);
    EXPECT_EQ(strokeGuides(byStroke, *plane, brush, {{0, 0.2f, 0}, {0, 0.2f, 0.05f}}), 1);
    EXPECT_EQ(byDab.guides[0].points, byStroke.guides[0].points);
}

// Three pins along x at -0.4, 0 and 0.4, a lone pin at (0, 0, 0.6), a sink at (0.5, 0, -0.5).
FlowSet flowOn(const ScalpMesh& plane) {
    FlowSet flow;
    for (int k = 0; k < 3; ++k) {
        FlowPin pin = makeFlowPin(plane, rootOn(plane, {-0.4f + 0.4f * k, 0, 0}), {1, 0, 0});
        pin.line = 0;
        pin.seq = k;
        flow.pins.push_back(pin);
    }
    flow.pins.push_back(makeFlowPin(plane, rootOn(plane, {0, 0, 0.6f}), {0, 0, 1}));
    FlowSink sink;
    sink.location = rootOn(plane, {0.5f, 0, -0.5f});
    sink.radius = 0.2f;
    flow.sinks.push_back(sink);
    return flow;
}

TEST(brushStrokes, FlowStrokesCountDistinctElementsAndEraseCountsRemovals) {
    const auto plane = flatPlane();
    FlowSet erased = flowOn(*plane);
    // Radius 2 covers the whole set: four pins and one sink make 5.
    EXPECT_EQ(strokeFlow(erased, *plane, hardBrush(BrushMode::erase, 1.0f, 2.0f),
                         {{-0.5f, 0, 0}, {0.5f, 0, 0}}),
              5);
    EXPECT_TRUE(erased.empty());

    // From the stroke's start the outer pins are 0.4 away, inside 0.45, while the lone pin is 0.6
    // away. Two dabs over three pins would sum to 6, so 3 shows that repeats are dropped.
    FlowSet twisted = flowOn(*plane);
    // Two dabs both holding the line's three pins and nothing else.
    EXPECT_EQ(strokeFlow(twisted, *plane, hardBrush(BrushMode::twist, 1.0f, 0.45f),
                         {{0, 0, 0}, {0, 0, 0.2f}}),
              3);
}

PartSet::Part crown(const ScalpMesh& plane) {
    PartSet::Part part{"crown", {}};
    // Points 0.2 apart are wider than a dab of radius 0.05, so one dab can cut one point at most.
    for (const float x : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f})
        part.points.push_back(rootOn(plane, {x, 0, 0}));
    return part;
}

TEST(brushStrokes, PartCutStrokesSumTheirCuts) {
    const auto plane = flatPlane();
    PartSet parts;
    parts.parts.push_back(crown(*plane));
    // Dabs of radius 0.05 along x from -0.2 cut points 1, 2 and 3 in turn, one part each time.
    EXPECT_EQ(strokeParts(parts, *plane, hardBrush(BrushMode::cut, 1.0f, 0.05f),
                          {{-0.2f, 0, 0}, {0.21f, 0, 0}}),
              3);
    // After the cuts just the points at -0.4 and 0.4 are left, each alone, and a single point is
    // not kept as a part.
    EXPECT_TRUE(parts.parts.empty()) << parts.parts.size();

    PartSet combed;
    combed.parts.push_back(crown(*plane));
    EXPECT_EQ(strokeParts(combed, *plane, hardBrush(BrushMode::comb, 1.0f, 0.3f),
                          {{0, 0, 0.1f}, {0, 0, 0.3f}}),
              1);
}

} // namespace
} // namespace velloran
