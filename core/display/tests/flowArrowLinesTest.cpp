/*
 * Checks the line drawings of a flow field on flat grids: arrows for pins, circles and streamlines
 * for sinks, and ticks sampled over the scalp. Most tests fill a FlowSet, let drawFlow build the
 * FlowField and both geometries, and read back point counts and positions. Drawing order matters,
 * since vertices are found by index: a shaft comes before its head, pins before sinks, and a
 * sink's circle before its streamlines. Arrow lengths and the lift off the surface scale with the
 * grid's diagonal.
 */
#include "display/flowArrowLines.h"

#include "display/DisplayGeometry.h"
#include "display/addArrowLines.h"
#include "display/detail/flowFieldTicks.h"
#include "displayFixtures.h"
#include "guideFixtures.h"
#include "guides/FlowField.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace velloran {
namespace {

// A 50 x 50 grid of spacing 0.02 in the y = 0 plane: D = 0.98 sqrt 2.
constexpr float gridDiagonal = 0.98f * 1.41421356f;
constexpr float lift = 0.002f * gridDiagonal;
constexpr float arrowLength = 0.03f * gridDiagonal;

struct FlowDrawing {
    DisplayGeometry arrows;
    DisplayGeometry field;
};

// The FlowField is local, so a test that also needs pin positions builds another from the same set
// and scalp.
FlowDrawing drawFlow(const FlowSet& set, const ScalpMesh& scalp) {
    const FlowField flow(set, scalp);
    FlowDrawing d;
    flowArrowLines(flow, scalp, d.arrows, d.field);
    return d;
}

// One point count per polyline in drawing order, so a single arrow shows as {2, 3}, shaft then
// head.
std::vector<uint64_t> spanCounts(const DisplayGeometry& g) {
    std::vector<uint64_t> counts;
    for (const test::PolylineSpan& s : test::polylineSpans(g))
        counts.push_back(s.count);
    return counts;
}

TEST(FlowArrowLines, ALonePinIsAStraightArrowOffTheSurface) {
    const auto scalp = test::gridScalp(2500);
    FlowSet set;
    set.pins.push_back(test::pinAt(*scalp, {0.5f, 0, 0.5f}, {1, 0, 0}, -1, 0));
    const FlowDrawing d = drawFlow(set, *scalp);
    ASSERT_EQ(spanCounts(d.arrows), (std::vector<uint64_t>{2, 3}));
    test::expectNear(test::positionOf(d.arrows, 0), {0.5f, lift, 0.5f});
    test::expectNear(test::positionOf(d.arrows, 1), {0.5f + arrowLength, lift, 0.5f});
    // The head: 0.35 L back, 0.3 L to either side across the normal.
    test::expectNear(test::positionOf(d.arrows, 2),
                     {0.5f + 0.65f * arrowLength, lift, 0.5f - 0.3f * arrowLength});
    EXPECT_TRUE(d.field.indices.size() > 0);
}

TEST(FlowArrowLines, PinLinesAreCutIntoRunsOfConsecutiveOrderNumbers) {
    // The largest order number has no successor in int32_t, so a run has to end there without 1
    // being added to it. Two pins that both carry it become two single arrows, like the two pins
    // numbered 1.
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    struct Case {
        std::string name;
        std::vector<std::pair<int32_t, int32_t>> pins; // (line, order number), stored order
        std::vector<uint64_t> spans;
        uint64_t firstPin; // stored index of the pin the first polyline starts at
    };
    // A run of k pins: (k + 1 - 1) x 6 + 1 smoothed points, then a 3-point head; a single pin:
    // a 2-point shaft and its head.
    const Case cases[] = {
        {"gaps cut runs", {{0, 0}, {0, 1}, {0, 2}, {0, 4}, {0, 5}}, {19, 3, 13, 3}, 0},
        {"a run of one pin", {{0, 0}, {0, 2}}, {2, 3, 2, 3}, 0},
        {"equal numbers", {{0, 1}, {0, 1}}, {2, 3, 2, 3}, 0},
        {"stored out of order", {{0, 2}, {0, 0}, {0, 1}}, {19, 3}, 1},
        {"lines by ascending id", {{7, 0}, {7, 1}, {3, 0}, {3, 1}}, {13, 3, 13, 3}, 2},
        {"lone pins first", {{0, 0}, {0, 1}, {-1, 0}}, {2, 3, 13, 3}, 2},
        {"the largest number ends its run", {{0, top}, {0, top}}, {2, 3, 2, 3}, 0},
        {"a run up to the largest number", {{0, top - 1}, {0, top}}, {13, 3}, 0},
    };
    const auto scalp = test::gridScalp(2500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowSet set;
        // x grows with the stored index and z with the line, so each pin has its own place and the
        // first vertex shows which pin the drawing starts at.
        for (std::size_t k = 0; k < c.pins.size(); ++k)
            set.pins.push_back(test::pinAt(*scalp,
                                           {0.2f + 0.05f * static_cast<float>(k), 0,
                                            0.2f + 0.04f * static_cast<float>(c.pins[k].first)},
                                           {1, 0, 0}, c.pins[k].first, c.pins[k].second));
        const FlowDrawing d = drawFlow(set, *scalp);
        // In the first case order numbers 0, 1, 2 give 3 x 6 + 1 = 19 points and 4, 5 give 2 x 6 +
        // 1 = 13, each run followed by its head of 3.
        EXPECT_EQ(spanCounts(d.arrows), c.spans);
        const FlowField flow(set, *scalp);
        test::expectNear(test::positionOf(d.arrows, 0),
                         flow.pinPositions()[c.firstPin] + Vec3f{0, lift, 0});
    }
}

TEST(FlowArrowLines, ARunEndsPastItsLastPinWithAHead) {
    const auto scalp = test::gridScalp(2500);
    FlowSet set;
    // The pins advance along +x while their flow points along +z, so the end of the curve shows
    // that the tail follows the last pin's flow and not the line through the pins.
    for (int32_t k = 0; k < 3; ++k)
        set.pins.push_back(
            test::pinAt(*scalp, {0.2f + 0.1f * static_cast<float>(k), 0, 0.5f}, {0, 0, 1}, 4, k));
    const FlowField flow(set, *scalp);
    const FlowDrawing d = drawFlow(set, *scalp);
    ASSERT_EQ(spanCounts(d.arrows), (std::vector<uint64_t>{19, 3}));
    // The smoothed curve passes through every lifted pin, then 0.6 L along the last direction.
    for (uint64_t k = 0; k < 3; ++k)
        test::expectNear(test::positionOf(d.arrows, 6 * k),
                         flow.pinPositions()[k] + Vec3f{0, lift, 0});
    const Vec3f end = flow.pinPositions()[2] + Vec3f{0, lift, 0.6f * arrowLength};
    test::expectNear(test::positionOf(d.arrows, 18), end);
    // The head's points are barb, tip, barb: vertex 20 is the tip and repeats the curve's end at
    // 18. The first barb lies towards normal x direction, which is +x for a flow along +z.
    test::expectNear(test::positionOf(d.arrows, 20), end);
    test::expectNear(test::positionOf(d.arrows, 19),
                     end + Vec3f{0.3f * arrowLength, 0, -0.35f * arrowLength});
}

TEST(FlowArrowLines, SinkCirclesAndStreamlines) {
    struct Case {
        const char* name;
        float angle;     // degrees
        uint64_t points; // per streamline
    };
    // A streamline has one point more than it has steps, so 25 is the limit of 24 steps, reached
    // where neither the radius nor the weight stops it first. 0 and 360 degrees must stay
    // distinct, as only 0 uses the 0.85 R stop.
    const Case cases[] = {
        {"a part stops past 0.85 R", 0.0f, 12},
        {"a whole turn is no part: on to weight 0.05", 360.0f, 13},
        {"converging: 24 steps near the centre", 180.0f, 25},
        {"a whorl: 24 steps", 70.0f, 25},
    };
    const auto scalp = test::gridScalp(2500);
    const Vec3f centre{0.5f, 0, 0.5f};
    constexpr float radius = 0.2f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowSet set;
        set.sinks.push_back(test::sinkAt(*scalp, centre, c.angle, radius));
        const FlowDrawing d = drawFlow(set, *scalp);
        // The circle's 49 points come first, then six streamlines, each followed by its 3-point
        // head: 13 polylines.
        std::vector<uint64_t> want{49};
        for (int k = 0; k < 6; ++k)
            want.insert(want.end(), {c.points, 3});
        ASSERT_EQ(spanCounts(d.arrows), want);
        for (uint64_t j = 0; j < 49; ++j) {
            const Vec3f p = test::positionOf(d.arrows, j);
            EXPECT_NEAR(p.y, lift, 1e-6f);
            EXPECT_NEAR(length(p - Vec3f{centre.x, p.y, centre.z}), radius, 1e-5f);
        }
        // Vertex 49 is the first after the circle, the start of the first streamline.
        const Vec3f start = test::positionOf(d.arrows, 49);
        EXPECT_NEAR(length(start - Vec3f{centre.x, start.y, centre.z}), 0.2f * radius, 1e-5f);
        const Vec3f last = test::positionOf(d.arrows, 49 + c.points - 1);
        const float reach = length(last - Vec3f{centre.x, last.y, centre.z}) / radius;
        if (c.angle == 0.0f) {
            EXPECT_GT(reach, 0.85f);
        }
        if (c.angle == 180.0f) {
            EXPECT_LT(reach, 0.1f);
        }
    }
}

TEST(FlowArrowLines, PointsWithoutAClosestPointStayUnlifted) {
    const auto scalp = test::gridScalp(2500);
    FlowSet set;
    set.sinks.push_back(test::sinkAt(*scalp, {0.5f, 0, 0.5f}, 0.0f, 0.2f));
    set.pins.push_back(test::pinAt(*scalp, {0.3f, 0, 0.3f}, {1, 0, 0}, -1, 0));
    const FlowField flow(set, *scalp);
    // The same points without triangles: no query finds a surface point.
    const ScalpMesh loose(scalp->points(), {});
    // The flow was built on the real scalp and still has directions, so arrows are drawn. Only
    // what needs a closest point on the mesh passed in drops out: the lift and the ticks.
    DisplayGeometry arrows;
    DisplayGeometry field;
    flowArrowLines(flow, loose, arrows, field);
    EXPECT_TRUE(field.isEmpty());
    // The pin's arrow takes 5 vertices and the circle 49; more than that means streamlines were
    // drawn too.
    ASSERT_GT(arrows.vertexCount(), 5u + 49u);
    test::expectNear(test::positionOf(arrows, 0), flow.pinPositions()[0]);
    for (uint64_t j = 5; j < 5 + 49; ++j)
        EXPECT_EQ(test::positionOf(arrows, j).y, 0.0f);
}

TEST(FlowArrowLines, FieldTicksSampleEveryKthScalpPoint) {
    struct Case {
        uint64_t points;
        uint64_t stride;
        uint64_t ticks;
    };
    // Ticks are points divided by stride, rounded up: 4499 points at stride 2 use points 0, 2 up
    // to 4498, which is 2250. The one-point row checks the stride alone: at 0, a loop over the
    // points would not advance.
    const Case cases[] = {{2999, 1, 2999}, {3000, 2, 1500}, {4499, 2, 2250}, {1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(detail::flowTickStride(c.points), c.stride);
        if (c.points < 100)
            continue;
        const auto scalp = test::gridScalp(c.points);
        FlowSet set;
        set.pins.push_back(test::pinAt(*scalp, {0.3f, 0, 0.3f}, {1, 0, 0}, -1, 0));
        const FlowDrawing d = drawFlow(set, *scalp);
        // A tick is an arrow of 5 vertices in 2 polylines. The single pin gives a flow at every
        // sampled point, so no tick is left out.
        EXPECT_EQ(d.field.vertexCount(), 5 * c.ticks);
        EXPECT_EQ(test::polylineSpans(d.field).size(), 2 * c.ticks);
    }
    const auto scalp = test::gridScalp(2500);
    FlowSet set;
    set.pins.push_back(test::pinAt(*scalp, {0.3f, 0, 0.3f}, {0, 0, 1}, -1, 0));
    const FlowDrawing d = drawFlow(set, *scalp);
    // The first tick at point 0: lifted, 0.012 D along the flow.
    test::expectNear(test::positionOf(d.field, 0), {0, lift, 0});
    test::expectNear(test::positionOf(d.field, 1), {0, lift, 0.012f * gridDiagonal});
}

// The ticks as they were drawn one at a time: each closest point, its unit normal, the flow
// sampled there and an arrow added when the flow is long enough.
DisplayGeometry ticksOneAtATime(const FlowField& flow, const ScalpMesh& scalp,
                                DisplayGeometry field) {
    const std::vector<Vec3f>& points = scalp.points();
    for (uint64_t i = 0; i < points.size(); i += detail::flowTickStride(points.size())) {
        const SurfacePoint s =
            scalp.closestPoint(points[i], std::numeric_limits<float>::infinity());
        if (s.location.face < 0)
            continue;
        const Vec3f normal = normalized(s.normal);
        const Vec3f v = flow.sample(s.position, normal);
        // A flow of length 0.5 or less draws nothing. The values 0.01 and 0.002 must match those
        // given to addFlowFieldTicks below, which takes them in the other order.
        if (length(v) > 0.5f)
            addArrowLines(field, s.position, v, normal, 0.01f, true, 0.002f);
    }
    return field;
}

// The ticks drawn into arrays sized once are the bits of the ticks drawn one at a time, appended
// after what the geometry held, with pins and sinks, sinks alone (most points without a flow)
// and no flow, at 1, 2 and 8 threads.
TEST(FlowArrowLines, FieldTicksAreTheTicksDrawnOneAtATime) {
    const auto scalp = test::gridScalp(4000);
    FlowSet both;
    both.pins.push_back(test::pinAt(*scalp, {0.3f, 0, 0.3f}, {1, 0, 0}, -1, 0));
    both.pins.push_back(test::pinAt(*scalp, {0.7f, 0, 0.2f}, {0, 0, 1}, -1, 0));
    for (int k = 0; k < 8; ++k)
        both.pins.push_back(test::pinAt(*scalp, {0.1f * static_cast<float>(k), 0, 0.6f},
                                        {1, 0, 0.1f * static_cast<float>(k)}, 0, k));
    both.sinks.push_back(test::sinkAt(*scalp, {0.5f, 0, 0.5f}, 70.0f, 0.2f));
    FlowSet sinks;
    sinks.sinks = both.sinks;
    DisplayGeometry held;
    const Vec3f line[2] = {{1, 2, 3}, {4, 5, 6}};
    // These two vertices make the ticks start at vertex 2, so indices that ignored what the
    // geometry already holds would differ.
    held.addPolyline(line, 2);
    for (const FlowSet& set : {both, sinks, FlowSet{}}) {
        setThreadCount(1);
        // The reference uses one thread. The FlowField is built again at each thread count below,
        // so its construction is compared too.
        const DisplayGeometry expected = ticksOneAtATime(FlowField(set, *scalp), *scalp, held);
        // 2 held vertices plus 5 for each of 4000 / 2 = 2000 ticks: 10002.
        const uint64_t everyTick = 2 + 5 * (4000 / detail::flowTickStride(4000));
        if (!set.pins.empty()) {
            EXPECT_EQ(expected.vertexCount(), everyTick);
        } else if (!set.sinks.empty()) {
            EXPECT_GT(expected.vertexCount(), 2u);
            EXPECT_LT(expected.vertexCount(), everyTick);
        } else {
            EXPECT_EQ(expected.vertexCount(), 2u);
        }
        for (const std::size_t threads : {1, 2, 8}) {
            SCOPED_TRACE(testing::Message() << set.pins.size() << " pins at " << threads);
            setThreadCount(threads);
            const FlowField flow(set, *scalp);
            DisplayGeometry field = held;
            detail::addFlowFieldTicks(flow, *scalp, 0.002f, 0.01f, field);
            // Compared as bytes because == takes -0 and 0 as equal and would hide that difference.
            EXPECT_TRUE(test::sameBytes(field.positions, expected.positions));
            EXPECT_EQ(field.indices, expected.indices);
            EXPECT_TRUE(field.colors.empty());
        }
    }
    // The thread count outlives this test, so it is put back for the ones that follow. The checks
    // above are EXPECT, so a failed one still reaches this line.
    setThreadCount(threadCountFromEnvironment());
}

TEST(FlowArrowLines, NothingToDraw) {
    const auto scalp = test::gridScalp(2500);
    const FlowDrawing none = drawFlow(FlowSet{}, *scalp);
    EXPECT_TRUE(none.arrows.positions.empty());
    EXPECT_TRUE(none.field.positions.empty());
    FlowSet set;
    set.pins.push_back(test::pinAt(*scalp, {0.3f, 0, 0.3f}, {1, 0, 0}, -1, 0));
    const FlowField flow(set, *scalp);
    DisplayGeometry arrows;
    DisplayGeometry field;
    // The flow is valid but this mesh has no points either, so not even the pin is drawn, unlike
    // on a mesh with points and no triangles.
    flowArrowLines(flow, ScalpMesh{}, arrows, field);
    EXPECT_TRUE(arrows.positions.empty());
    EXPECT_TRUE(field.positions.empty());
}

} // namespace
} // namespace velloran
