/*
 * Checks the path from a card's smooth spine to the vertices of its rows and the seating of its
 * first row on the scalp. resampleRows fills the row lists from the spine lists, rowVertices turns
 * one row into points across the card, and seatRoot uses the first row's vertices to fill
 * rootPoints. The later steps read only what the row lists hold, so the tests for them set rows
 * directly instead of resampling.
 */
#include "cards/CardRows.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

// A 33-station spine curving in the x-y plane, widths growing toward the tip.
CardMesh::Card curvedSpineCard(int rows) {
    // The 33 stations leave 32 intervals, so row r of n rows falls at station r / (n - 1) * 32.
    CardMesh::Card card;
    card.rows = rows;
    for (int i = 0; i < 33; ++i) {
        const float a = 0.05f * static_cast<float>(i);
        card.spinePoints.push_back({std::sin(a), 1.0f - std::cos(a), 0.1f * a});
        card.spineSides.push_back({0.0f, 0.0f, 1.0f});
        card.spineNormals.push_back({-std::sin(a), std::cos(a), 0.0f});
        card.spineWidths.push_back(0.1f + 0.01f * static_cast<float>(i));
    }
    return card;
}

TEST(CardRows, ResamplesTheSpineIntoRows) {
    // A strip needs two ends, so counts of 0 and 1 still give a first and a last row.
    for (int rows : {0, 1}) {
        CardMesh::Card card = curvedSpineCard(rows);
        resampleRows(card);
        ASSERT_EQ(card.rowPoints.size(), 2u) << rows;
        EXPECT_EQ(card.rowPoints.front(), card.spinePoints.front());
        EXPECT_EQ(card.rowPoints.back(), card.spinePoints.back());
        EXPECT_EQ(card.rowWidths.back(), card.spineWidths.back());
        EXPECT_EQ(card.rows, rows) << "the row count itself is kept";
    }

    // With as many rows as stations each row falls on a station. Points and widths must match
    // exactly; normals and sides get a tolerance.
    CardMesh::Card card = curvedSpineCard(33);
    resampleRows(card);
    EXPECT_EQ(card.rowPoints, card.spinePoints);
    EXPECT_EQ(card.rowWidths, card.spineWidths);
    for (std::size_t i = 0; i < 33; ++i) {
        EXPECT_TRUE(vec3Near(card.rowNormals[i], card.spineNormals[i], 1e-6f)) << i;
        EXPECT_TRUE(vec3Near(card.rowSides[i], card.spineSides[i], 1e-6f)) << i;
    }

    // Row 1 of 5 sits at station 8; row 1 of 4 between stations 10 and 11, blended and normalised.
    card = curvedSpineCard(4);
    resampleRows(card);
    // Row 1 of 4 sits at 32 / 3 = 10.667, two thirds of the way from station 10 to station 11.
    const float x = 1.0f / 3.0f * 32.0f;
    const float f = x - 10.0f;
    EXPECT_TRUE(vec3Near(card.rowPoints[1],
                         card.spinePoints[10] * (1.0f - f) + card.spinePoints[11] * f, 1e-6f));
    // A plain blend of two different unit normals is shorter than 1, so this holds only if the
    // result is normalised again.
    EXPECT_NEAR(length(card.rowNormals[1]), 1.0f, 1e-6f);
    EXPECT_TRUE(card.rowVolumeNormals.empty());
    EXPECT_TRUE(card.rowFoldSlopesPositive.empty());
}

TEST(CardRows, ResamplesOptionalListsOnlyWhenComplete) {
    CardMesh::Card card = curvedSpineCard(5);
    card.spineVolumeNormals = card.spineNormals;
    // Fold slopes count only as a pair: with the negative list absent, the complete positive one
    // is dropped too.
    card.spineFoldSlopesPositive.assign(33, 0.5f);
    resampleRows(card);
    EXPECT_EQ(card.rowVolumeNormals.size(), 5u);
    EXPECT_TRUE(card.rowFoldSlopesPositive.empty());
    EXPECT_TRUE(card.rowFoldSlopesNegative.empty());

    card.spineFoldSlopesNegative.assign(33, 0.25f);
    // One entry short of 33 makes the list incomplete. The card still holds five volume normals
    // from the first call, so this also shows that resampling clears old results.
    card.spineVolumeNormals.pop_back();
    resampleRows(card);
    EXPECT_TRUE(card.rowVolumeNormals.empty());
    EXPECT_EQ(card.rowFoldSlopesPositive, std::vector<float>(5, 0.5f));
    EXPECT_EQ(card.rowFoldSlopesNegative, std::vector<float>(5, 0.25f));
}

TEST(CardRows, RowVerticesFollowTheCrossSection) {
    const Vec3f p{1.0f, 2.0f, 3.0f};
    const Vec3f side{1.0f, 0.0f, 0.0f};
    const Vec3f normal{0.0f, 0.0f, 1.0f};
    struct Case {
        const char* name;
        int widthSegments;
        float curvature;
        bool folded;
        float foldOffset;
        std::vector<float> slopesPositive;
        std::vector<float> slopesNegative;
        std::vector<Vec3f> expected; // with half width 0.5
    };
    // The half tube's inner vertices rise 0.5 * (1 - 0.5 * 0.5) = 0.375. In the folded case each
    // edge rises by its distance from the fold line times its slope: 0.6 * 1.0 on the negative
    // half and 0.4 * 0.5 on the positive. A fold line past the edge is held at the edge, so two
    // vertices coincide. Two width segments give a middle vertex to fold at; with three the slopes
    // are ignored.
    const Case cases[] = {
        {"flat, one segment", 1, 0.0f, false, 0.0f, {}, {}, {p - side * 0.5f, p + side * 0.5f}},
        {"no segments reads as one",
         0,
         0.0f,
         false,
         0.0f,
         {},
         {},
         {p - side * 0.5f, p + side * 0.5f}},
        {"half tube",
         4,
         1.0f,
         false,
         0.0f,
         {},
         {},
         {p - side * 0.5f, p + side * -0.25f + normal * 0.375f, p + normal * 0.5f,
          p + side * 0.25f + normal * 0.375f, p + side * 0.5f}},
        {"folded",
         2,
         0.0f,
         true,
         0.1f,
         {0.5f},
         {1.0f},
         {p - side * 0.5f + normal * 0.6f, p + side * 0.1f, p + side * 0.5f + normal * 0.2f}},
        {"fold line beyond the edge",
         2,
         0.0f,
         true,
         3.0f,
         {},
         {},
         {p - side * 0.5f, p + side * 0.5f, p + side * 0.5f}},
        {"folded with three segments is plain",
         3,
         0.0f,
         true,
         0.1f,
         {0.5f},
         {1.0f},
         {p - side * 0.5f, p - side * (0.5f / 3.0f), p + side * (0.5f / 3.0f), p + side * 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A single row suffices, since rowVertices needs no neighbouring row.
        CardMesh::Card card;
        card.rowPoints = {p};
        card.rowSides = {side};
        card.rowNormals = {normal};
        card.rowWidths = {1.0f};
        card.widthSegments = c.widthSegments;
        card.curvature = c.curvature;
        card.folded = c.folded;
        card.foldOffset = c.foldOffset;
        card.rowFoldSlopesPositive = c.slopesPositive;
        card.rowFoldSlopesNegative = c.slopesNegative;
        const std::vector<Vec3f> vertices = rowVertices(card, 0);
        ASSERT_EQ(vertices.size(), c.expected.size());
        for (std::size_t i = 0; i < vertices.size(); ++i)
            EXPECT_TRUE(vec3Near(vertices[i], c.expected[i], 1e-6f)) << i;
    }
}

TEST(CardRows, SeatsTheRootRowAboveTheScalp) {
    const auto scalp = fixtures::planeScalp();
    CardMesh::Card card = fixtures::straightCard(3, 0.2f);
    // Tilt the first row so that its ends stand at different heights.
    card.rowPoints[0] = {0.0f, 0.05f, 0.0f};
    // With width 0.2 the ends stand at about 0.005 and 0.095, yet both must finish at 0.01: one is
    // raised and the other lowered.
    card.rowSides[0] = normalized({1.0f, 0.5f, 0.0f});
    // The distance limit applies to the root passed here, not to the row, whose middle at 0.05 is
    // already beyond 4 x 0.01.
    seatRoot(card, *scalp, {0.0f, 0.0f, 0.0f}, 0.01f);
    const std::vector<Vec3f> row = rowVertices(card, 0);
    ASSERT_EQ(card.rootPoints.size(), row.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        EXPECT_TRUE(vec3Near(card.rootPoints[i], {row[i].x, 0.01f, row[i].z}, 1e-6f)) << i;

    struct Case {
        const char* name;
        Vec3f root;
        float height;
    };
    // A refused seating has to empty rootPoints. The points from the successful call above are
    // still there when the first case runs.
    const Case empty[] = {
        {"root beyond 4 x height", {0.0f, 0.041f, 0.0f}, 0.01f},
        {"negative height", {0.0f, 0.0f, 0.0f}, -0.01f},
    };
    for (const Case& c : empty) {
        seatRoot(card, *scalp, c.root, c.height);
        EXPECT_TRUE(card.rootPoints.empty()) << c.name;
    }
    // Seating succeeds again here, so the list is filled before the scalp without triangles has to
    // clear it.
    seatRoot(card, *scalp, {0.0f, 0.039f, 0.0f}, 0.01f);
    EXPECT_EQ(card.rootPoints.size(), 2u) << "within 4 x height";
    seatRoot(card, ScalpMesh{}, {0.0f, 0.0f, 0.0f}, 0.01f);
    EXPECT_TRUE(card.rootPoints.empty()) << "no triangles";
}

TEST(CardRows, LiftsARowThatSeatingWouldCollapseWhole) {
    // A 90-degree valley along z with flat walls (no shared vertex normals at the crease).
    const ScalpMesh valley({{-1, 1, -1},
                            {-1, 1, 1},
                            {0, 0, 1},
                            {0, 0, -1},
                            {0, 0, -1},
                            {0, 0, 1},
                            {1, 1, 1},
                            {1, 1, -1}},
                           {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}});
    // A row across the valley, its ends 0.035 and 0.106 from the walls: seated 0.4 above them
    // they would slide together.
    CardMesh::Card card = fixtures::straightCard(2, 0.8f);
    // The walls follow y = |x|, so the ends at x = -0.45 and 0.35 are 0.05 / sqrt(2) = 0.035 and
    // 0.15 / sqrt(2) = 0.106 away from them.
    card.rowPoints[0] = {-0.05f, 0.5f, 0.0f};
    const float height = 0.4f;
    seatRoot(card, valley, card.rowPoints[0], height);
    const std::vector<Vec3f> row = rowVertices(card, 0);
    ASSERT_EQ(card.rootPoints.size(), 2u);
    // An infinite search distance lets closestPoint reach the walls from any height; it writes the
    // distance found through its last argument.
    const float noLimit = std::numeric_limits<float>::infinity();
    float below[2];
    for (std::size_t i = 0; i < 2; ++i) {
        valley.closestPoint(row[i], noLimit, &below[i]);
        EXPECT_NEAR(length(card.rootPoints[i] - row[i]), height - below[0], 1e-5f)
            << "both ends lift until the lower one stands at height";
    }
    float seated[2];
    for (std::size_t i = 0; i < 2; ++i)
        valley.closestPoint(card.rootPoints[i], noLimit, &seated[i]);
    EXPECT_NEAR(seated[0], height, 1e-5f);
    // The common lift is 0.4 - 0.035 = 0.365. The end that began higher keeps its lead and stands
    // at 0.365 + 0.106 = 0.471 instead of at the height asked for.
    EXPECT_NEAR(seated[1], height + below[1] - below[0], 1e-5f);
}

} // namespace
} // namespace velloran
