/*
 * Checks how a stroke becomes a drawable line with an arrow head. Two points stay as they are,
 * five are smoothed into a denser curve that still passes through the input points. The head is
 * three points computed from the end of that line, and is left out when it has no size or no
 * direction.
 */
#include "reference/strokeArrowShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

void expectPoint(const PhotoPoint& p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
}

TEST(StrokeArrowShape, TwoPointsGiveALineAndAHead) {
    const StrokeShape shape = strokeArrowShape({{0, 0}, {10, 0}}, 2.0f);
    EXPECT_EQ(shape.points, (std::vector<PhotoPoint>{{0, 0}, {10, 0}}));
    ASSERT_TRUE(shape.hasHead);
    // The head reaches back by its size, 10 - 2 = 8, and out to both sides by 0.6 of it, 1.2.
    expectPoint(shape.headLeft, 8.0f, 1.2f);
    expectPoint(shape.tip, 10.0f, 0.0f);
    expectPoint(shape.headRight, 8.0f, -1.2f);
}

TEST(StrokeArrowShape, NoHeadCases) {
    struct Case {
        std::vector<PhotoPoint> points;
        // The cases are a head of size zero, two equal points that give no direction, a single
        // point and no points.
        float head;
    } cases[] = {{{{0, 0}, {10, 0}}, 0.0f}, {{{3, 4}, {3, 4}}, 2.0f}, {{{3, 4}}, 2.0f}, {{}, 1.0f}};
    for (const Case& c : cases) {
        const StrokeShape shape = strokeArrowShape(c.points, c.head);
        EXPECT_FALSE(shape.hasHead);
        expectPoint(shape.tip, 0.0f, 0.0f);
        expectPoint(shape.headLeft, 0.0f, 0.0f);
    }
    EXPECT_EQ(strokeArrowShape({{3, 4}}, 1.0f).points, (std::vector<PhotoPoint>{{3, 4}}));
}

TEST(StrokeArrowShape, FivePointsAreSmoothedToSeventeen) {
    const std::vector<PhotoPoint> input = {{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 0}};
    const StrokeShape shape = strokeArrowShape(input, 3.0f);
    // Four segments of four steps and the end point: 4 * 4 + 1 = 17. Input point i therefore lands
    // at index 4i.
    ASSERT_EQ(shape.points.size(), 17u);
    for (std::size_t i = 0; i < input.size(); ++i)
        expectPoint(shape.points[4 * i], input[i].x, input[i].y);
    ASSERT_TRUE(shape.hasHead);
    // The head points from the smoothed point 4 before the tip.
    expectPoint(shape.tip, 40.0f, 0.0f);
    // Index 13 is the size less 4, with the tip at index 16. A base further back gives the
    // direction of the curve's end rather than of its last short step.
    const PhotoPoint base = shape.points[13];
    const float dx = 40.0f - base.x, dy = 0.0f - base.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / len, uy = dy / len;
    // From the tip, 3 back along the unit direction (ux, uy) and 0.6 * 3 = 1.8 along its
    // perpendicular (-uy, ux).
    expectPoint(shape.headLeft, 40.0f - 3.0f * ux - 1.8f * uy, -3.0f * uy + 1.8f * ux);
    expectPoint(shape.headRight, 40.0f - 3.0f * ux + 1.8f * uy, -3.0f * uy - 1.8f * ux);
}

} // namespace
} // namespace velloran
