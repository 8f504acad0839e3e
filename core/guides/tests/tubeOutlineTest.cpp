/*
 * Tests the outline geometry from sampling up to the pole search, mostly on the square of side 2
 * around the origin, whose distances and lengths can be worked out by hand. Results that come out
 * exactly in binary are compared with EXPECT_EQ, and the rest with a tolerance. The pole tests
 * build their outlines with evenTubeOutline, so they depend on the resampling tested before them.
 */
#include "guides/tubeOutline.h"

#include "guides/TubeProfile.h"
#include "guides/tests/squareOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velloran {
namespace {

using testkit::squareOutline;

TEST(TubeOutline, SamplesPerEdgeKeepDenseOutlinesAt512PointsAtMost) {
    // The quotient is rounded down, so 33 points get 512 / 33 = 15 samples. For 500 points it is
    // 1, which the lower limit raises to 4.
    const std::vector<std::pair<uint64_t, uint64_t>> cases = {{0, 16}, {1, 16},  {32, 16}, {33, 15},
                                                              {64, 8}, {128, 4}, {500, 4}};
    for (const auto& [n, m] : cases)
        EXPECT_EQ(tubeSamplesPerEdge(n), m) << n;
}

TEST(TubeOutline, StraightResamplingWalksEachEdgeFromItsStart) {
    const std::vector<ProfilePoint> dense = resampleTubeOutline(squareOutline, false, 4);
    ASSERT_EQ(dense.size(), 16u);
    EXPECT_EQ(dense[0], squareOutline[0]);
    EXPECT_EQ(dense[2], (ProfilePoint{0, -1}));     // middle of the first edge
    // Index 13 is sample 1 of edge 3, which runs from (-1, 1) to (-1, -1): 1 - 2 * 1/4 = 0.5.
    EXPECT_EQ(dense[13], (ProfilePoint{-1, 0.5f})); // the closing edge runs back to point 0
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(dense[4 * k], squareOutline[k]) << k;
}

TEST(TubeOutline, SmoothResamplingPassesThroughTheControlPointsAndBulges) {
    const std::vector<ProfilePoint> dense = resampleTubeOutline(squareOutline, true, 8);
    ASSERT_EQ(dense.size(), 32u);
    // Sample 0 of each edge is the control point itself, without rounding error for these
    // coordinates.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(dense[8 * k], squareOutline[k]) << k;
    // The curve through a square's corners swings outside its edges between them.
    EXPECT_LT(dense[4].y, -1.0f);
    // Sample 4 of 8 is halfway along the first edge, where symmetry puts x at 0 apart from
    // rounding.
    EXPECT_NEAR(dense[4].x, 0.0f, 1e-6f);
}

TEST(TubeOutline, DenseOutlineCopiesFewerThanThreePoints) {
    const std::vector<ProfilePoint> two = {{0, 0}, {1, 1}};
    // With two points the smooth flag makes no difference.
    EXPECT_EQ(denseTubeOutline(two, true), two);
    EXPECT_EQ(denseTubeOutline(squareOutline, false).size(), 4u * 16u);
}

TEST(TubeOutline, EvenOutlineSpacesPointsByLengthIncludingTheClosingEdge) {
    // The unit square's perimeter is 8: eight points land on corners and midpoints.
    const std::vector<ProfilePoint> even = evenTubeOutline(squareOutline, 8);
    const std::vector<ProfilePoint> expected = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                                {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
    EXPECT_EQ(even, expected);
    // A repeated point is a segment of no length and is passed over.
    const std::vector<ProfilePoint> repeated = {{-1, -1}, {1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The distances along the outline are 0, 2, 2, 4, 6 and 8, so the sample at distance 2 must
    // step over the empty segment without dividing by its length.
    EXPECT_EQ(evenTubeOutline(repeated, 8), expected);
    EXPECT_TRUE(evenTubeOutline({}, 8).empty());
}

TEST(TubeOutline, FitToSquareScalesEachAxisOnItsOwn) {
    std::vector<ProfilePoint> points = {{1, 1}, {3, 1}, {3, 2}};
    fitOutlineToSquare(points);
    // The box spans 1..3 in x and 1..2 in y, so y is stretched twice as much as x: (3, 2) becomes
    // (1, 1).
    EXPECT_EQ(points, (std::vector<ProfilePoint>{{-1, -1}, {1, -1}, {1, 1}}));
    std::vector<ProfilePoint> flat = {{0, 5}, {2, 5}};
    fitOutlineToSquare(flat);
    // All y values equal the centre of the box, so they become 0 whatever the scale.
    EXPECT_EQ(flat, (std::vector<ProfilePoint>{{-1, 0}, {1, 0}}));
}

TEST(TubeOutline, SignedDistanceIsPositiveInsideByTheEvenOddRule) {
    EXPECT_FLOAT_EQ(outlineSignedDistance(squareOutline, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(outlineSignedDistance(squareOutline, 0.5f, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(outlineSignedDistance(squareOutline, 3, 0), -2.0f);
    EXPECT_FLOAT_EQ(outlineSignedDistance(squareOutline, 4, 5), -5.0f); // from the corner (1, 1)
    // A bow tie's middle is crossed twice: outside.
    const std::vector<ProfilePoint> bowTie = {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    EXPECT_LT(outlineSignedDistance(bowTie, 0, 0.5f), 0.0f);
    // A ray to the right from here meets only the edge at x = 1, and one crossing means inside.
    EXPECT_GT(outlineSignedDistance(bowTie, 0.75f, 0), 0.0f);
    EXPECT_EQ(outlineSignedDistance({}, 0, 0), -std::numeric_limits<float>::infinity());
}

TEST(TubeOutline, AreaIsSignedByTheTurningDirection) {
    // The square's area is 4, and the function returns twice that.
    EXPECT_FLOAT_EQ(outlineArea2(squareOutline), 8.0f);
    const std::vector<ProfilePoint> clockwise(squareOutline.rbegin(), squareOutline.rend());
    EXPECT_FLOAT_EQ(outlineArea2(clockwise), -8.0f);
    EXPECT_EQ(outlineArea2({{1, 2}}), 0.0f);
}

TEST(TubeOutline, SegmentsIntersectIncludingTouches) {
    struct Case {
        const char* what;
        ProfilePoint a, b, c, d;
        bool expected;
    };
    // The collinear cases give zero for all four orientation tests, so only the extents of the
    // segments can tell overlapping from apart.
    const std::vector<Case> cases = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
        {"apart on one line", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"overlapping on one line", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
        {"sharing an end", {0, 0}, {1, 0}, {1, 0}, {1, 5}, true},
        {"an end on the other's middle", {0, 0}, {2, 0}, {1, 0}, {1, 3}, true},
        {"short of the other", {0, 0}, {2, 0}, {1, 0.5f}, {1, 3}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segmentsIntersect(c.a, c.b, c.c, c.d), c.expected) << c.what;
        // The answer must not depend on which segment is given first.
        EXPECT_EQ(segmentsIntersect(c.c, c.d, c.a, c.b), c.expected) << c.what << ", swapped";
    }
}

TEST(TubeOutline, SimpleOutlinesHaveThreePointsAndNoCrossingEdges) {
    EXPECT_TRUE(outlineIsSimple(squareOutline));
    EXPECT_FALSE(outlineIsSimple({{-1, -1}, {1, 1}, {1, -1}, {-1, 1}}));
    EXPECT_FALSE(outlineIsSimple({{0, 0}, {1, 0}}));
    // An edge folding back onto an earlier, non-neighbouring one.
    EXPECT_FALSE(outlineIsSimple({{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, 2}}));
}

TEST(TubeOutline, PoleIsTheDeepestPointAndTheInradiusAtLeastAThousandth) {
    TubeProfile profile;
    profile.points = evenTubeOutline(squareOutline, 96);
    findTubePole(profile);
    // The origin is a node of the coarse grid (-1 + 48 * 2 / 96), and a later point replaces it
    // only if strictly deeper, so the match is exact.
    EXPECT_EQ(profile.pole, (ProfilePoint{0, 0}));
    EXPECT_EQ(profile.inradius, 1.0f);

    // A square whose centre lies at (0.5, -0.25): the refined grid finds it closely.
    TubeProfile shifted;
    shifted.points = evenTubeOutline({{0, -0.75f}, {1, -0.75f}, {1, 0.25f}, {0, 0.25f}}, 96);
    findTubePole(shifted);
    // The fine grid steps by 1/384, so the tolerance is two of its steps.
    EXPECT_NEAR(shifted.pole.x, 0.5f, 1.0f / 192);
    EXPECT_NEAR(shifted.pole.y, -0.25f, 1.0f / 192);
    EXPECT_NEAR(shifted.inradius, 0.5f, 1.0f / 192);

    TubeProfile outside;
    outside.points = {{5, 5}, {6, 5}, {5, 6}};
    findTubePole(outside);
    // Every grid point lies more than 1 outside this triangle, so no candidate is accepted and the
    // inradius falls back to its minimum.
    EXPECT_EQ(outside.inradius, 0.001f);
}

} // namespace
} // namespace velloran
