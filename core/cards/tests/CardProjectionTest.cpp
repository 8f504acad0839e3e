/*
 * Checks how a point maps to a card's spine coordinates and how far it lies from the card's
 * surface. Nearly every test takes a straight ten-point card, alters what it needs, and passes a
 * point and a segment hint to projectOntoCard or distanceTo. The hint works both ways: -1 asks for
 * a search without a starting place, and the call leaves the chosen segment in it, so it is set
 * afresh before each independent query.
 */
#include "cards/CardProjection.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

// A card of ten spine points along +y (segment length 1), sides +x, normals +z, widths 2 at the
// root growing by 0.1 per point.
CardMesh::Card tenPointCard() {
    // Ten points make nine segments, numbered 0 to 8. A point at height y on the spine therefore
    // has v = y / 9 and a width of 2 + 0.1 y.
    CardMesh::Card card;
    for (int i = 0; i < 10; ++i) {
        card.spinePoints.push_back({0.0f, static_cast<float>(i), 0.0f});
        card.spineSides.push_back({1.0f, 0.0f, 0.0f});
        card.spineNormals.push_back({0.0f, 0.0f, 1.0f});
        card.spineWidths.push_back(2.0f + 0.1f * static_cast<float>(i));
    }
    return card;
}

TEST(CardProjection, ProjectsOntoTheNearestSegment) {
    const CardMesh::Card card = tenPointCard();
    int hint = -1;
    const CardProjection r = projectOntoCard(card, {0.5f, 4.25f, -0.3f}, hint);
    EXPECT_EQ(hint, 4);
    EXPECT_NEAR(r.v, 4.25f / 9.0f, 1e-6f);
    EXPECT_NEAR(r.offset, 0.5f, 1e-6f);
    EXPECT_NEAR(r.depth, -0.3f, 1e-6f);
    // The local width blends along the segment, 2.4 + 0.25 * 0.1 = 2.425, while u divides by the
    // card's widest width: 0.5 / 2.9 + 0.5 = 0.672.
    EXPECT_NEAR(r.width, 2.425f, 1e-6f);
    EXPECT_NEAR(r.cardWidth, 2.9f, 1e-6f);
    EXPECT_NEAR(r.u, 0.5f / 2.9f + 0.5f, 1e-6f);
    EXPECT_TRUE(vec3Near(r.tangent, {0, 1, 0}, 0.0f));
    EXPECT_TRUE(vec3Near(r.side, {1, 0, 0}, 0.0f));
    EXPECT_TRUE(vec3Near(r.normal, {0, 0, 1}, 0.0f));
}

TEST(CardProjection, ExtendsBeyondTheEndsWithTheEndFrames) {
    CardMesh::Card card = tenPointCard();
    // Turning only the root's side makes the end frame differ from its neighbour, so a frame
    // extrapolated past the root would not pass.
    card.spineSides.front() = normalized({1, 0, 1});
    struct Case {
        Vec3f point;
        int segment;
        float v;
        float width;
    };
    // The limit counts from the start of the chosen segment: y = -50 stops at 0 - 10, and y = 40
    // stops at 8 + 10 = 18, not 9 + 10. Widths do not extrapolate; they hold the end values 2.0
    // and 2.9.
    const Case cases[] = {
        {{0, -2, 0}, 0, -2.0f / 9.0f, 2.0f},
        {{0, -50, 0}, 0, -10.0f / 9.0f, 2.0f}, // at most ten segment lengths
        {{0, 11, 0}, 8, 11.0f / 9.0f, 2.9f},
        {{0, 40, 0}, 8, 18.0f / 9.0f, 2.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.y);
        int hint = -1;
        const CardProjection r = projectOntoCard(card, c.point, hint);
        EXPECT_EQ(hint, c.segment);
        EXPECT_NEAR(r.v, c.v, 1e-6f);
        EXPECT_NEAR(r.width, c.width, 1e-6f);
        if (c.segment == 0) {
            EXPECT_TRUE(vec3Near(r.side, card.spineSides.front(), 1e-6f));
        }
    }
}

TEST(CardProjection, HintsSearchSevenSegmentsAndWidenFromTheBorder) {
    // A spine that folds back: points 0..5 up +y, then 6..9 back down beside them.
    CardMesh::Card card = tenPointCard();
    // Points 6 to 9 land at x = 0.5 and y = 5, 4, 3, 2, so segment 8 runs beside segment 2.
    for (int i = 6; i < 10; ++i)
        card.spinePoints[static_cast<std::size_t>(i)] = {0.5f, 11.0f - static_cast<float>(i), 0.0f};
    struct Case {
        const char* name;
        Vec3f point;
        int hint;
        int segment;
    };
    // A hint searches three segments to either side. Hint 7 covers 4 to 8, where segment 8 is
    // nearest but on the border, so the search widens and finds segment 1 at distance 0. With hint
    // 4, segments 2 and 7 are both 0.5 away; the lower one wins the tie, and being inside the
    // window it stops the search.
    const Case cases[] = {
        {"no hint, equal distances: the lower segment", {0.0f, 1.0f, 0.0f}, -1, 0},
        {"a hint past the end is no hint", {0.0f, 1.0f, 0.0f}, 100, 0},
        {"far-off best on the window's border widens", {0.0f, 1.5f, 0.0f}, 7, 1},
        {"nearest of all", {0.5f, 2.5f, 0.0f}, -1, 8},
        // Segment 8 lies outside the window 1 .. 7, whose best, 2, is not on its border.
        {"an inner best keeps its place", {0.5f, 2.5f, 0.0f}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int hint = c.hint;
        projectOntoCard(card, c.point, hint);
        EXPECT_EQ(hint, c.segment);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN point compares false with everything, yet the hint must still come back as a segment
    // from 0 to 8, because the next query may start from it.
    for (int start : {-1, 3, 100}) {
        int hint = start;
        projectOntoCard(card, {nan, 0.0f, 0.0f}, hint);
        EXPECT_GE(hint, 0) << start;
        EXPECT_LE(hint, 8) << start;
    }
}

TEST(CardProjection, FoldedCardsUseTheHalfThePointLiesOver) {
    CardMesh::Card card = tenPointCard();
    card.folded = true;
    card.foldOffset = 0.2f;
    int hint = -1;
    const CardProjection flat = projectOntoCard(card, {0.2f, 3.0f, 0.4f}, hint);
    EXPECT_TRUE(vec3Near(flat.side, {1, 0, 0}, 0.0f)) << "no slopes: the flat frame";
    EXPECT_NEAR(flat.depth, 0.4f, 1e-6f);

    // The positive half has a slope for every point; the negative half has slopes only for points
    // 0 and 1.
    card.spineFoldSlopesPositive.assign(10, 1.0f);
    card.spineFoldSlopesNegative = {0.5f, 0.5f};
    struct Case {
        float x;
        Vec3f side;
        Vec3f normal;
    };
    // A slope of 1 on the positive half tilts the side by 45 degrees towards the normal, and the
    // normal turns with it.
    const Case cases[] = {
        {0.2f, normalized({1, 0, 1}), normalized({-1, 0, 1})}, // on the fold line: positive
        {0.7f, normalized({1, 0, 1}), normalized({-1, 0, 1})},
        {-0.5f, {1, 0, 0}, {0, 0, 1}}, // negative half past its short slope list reads 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        hint = -1;
        const Vec3f x{c.x, 3.5f, 0.3f};
        const CardProjection r = projectOntoCard(card, x, hint);
        EXPECT_TRUE(vec3Near(r.side, c.side, 1e-6f));
        EXPECT_TRUE(vec3Near(r.normal, c.normal, 1e-6f));
        EXPECT_NEAR(r.offset, c.x, 1e-6f) << "offsets stay flat";
        // Depth is measured from the fold line along the tilted normal. For x = 0.7 that is (-0.5
        // + 0.3) / sqrt(2) = -0.141, although the point is 0.3 above the flat card.
        EXPECT_NEAR(r.depth, dot(x - Vec3f{0.2f, 3.5f, 0.0f}, c.normal), 1e-6f);
    }
    // Between points 0 and 1 the negative slopes do exist. That half rises away from the fold, so
    // along +side it descends, hence the -0.5.
    hint = -1;
    const CardProjection negative = projectOntoCard(card, {-0.5f, 0.5f, 0.0f}, hint);
    EXPECT_TRUE(vec3Near(negative.side, normalized({1, 0, -0.5f}), 1e-6f));
}

TEST(CardProjection, DistanceMeasuresFromTheBowedSurface) {
    CardMesh::Card card = tenPointCard();
    card.spineWidths.assign(10, 2.0f);
    const float l = 9.0f;
    struct Case {
        const char* name;
        float curvature;
        Vec3f point;
        float expected;
    };
    // With half width 1 the bow stands curvature * (1 - x * x) above the spine: 1 at the middle
    // and 0.75 at x = 0.5. Beyond both root and edge the gaps combine as 3 and 5 - 1 = 4, giving
    // 5.
    const Case cases[] = {
        {"on the spine of a half tube", 1.0f, {0, 4, 0}, 1.0f},
        {"on the spine of a flat card", 0.0f, {0, 4, 0}, 0.0f},
        {"on the bow", 1.0f, {0.5f, 4, 0.75f}, 0.0f},
        {"beyond an edge", 1.0f, {1.5f, 4, 0}, 0.5f},
        {"beyond the tip", 0.0f, {0, 12, 0}, 3.0f},
        {"beyond the root and an edge", 0.0f, {5, -3, 0}, 5.0f},
    };
    for (const Case& c : cases) {
        card.curvature = c.curvature;
        int hint = -1;
        EXPECT_NEAR(distanceTo(card, l, c.point, hint), c.expected, 1e-5f) << c.name;
    }
}

TEST(CardProjection, SpinesOfFewerThanTwoPointsGiveTheDefault) {
    // One row point and no spine points leave no segment to project onto, so the stale hint 4 must
    // be reset to -1.
    CardMesh::Card card;
    card.rowPoints = {{0, 0, 0}};
    int hint = 4;
    const CardProjection r = projectOntoCard(card, {1, 1, 1}, hint);
    EXPECT_EQ(hint, -1);
    EXPECT_EQ(r.width, 1.0f);
    EXPECT_EQ(r.u, 0.0f);
}

} // namespace
} // namespace velloran
