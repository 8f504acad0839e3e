/*
 * Checks strandMeshGeometry, which merges the strands of several sources into one indexed triangle
 * mesh with normals, tangents, texture coordinates and colours. Small strands from the fixtures
 * are meshed as tubes (style 0) or ribbons (style 1), and the results are compared with values
 * worked by hand or, for tube positions, with buildStrandMeshGeometry. The expectations rest on
 * one vertex layout: the points in order along a strand, a fixed number of vertices per point,
 * then one tip vertex for a tube.
 */
#include "display/strandMeshGeometry.h"

#include "display/DisplaySettings.h"
#include "displayFixtures.h"
#include "guideFixtures.h"
#include "mesh/ScalpMesh.h"
#include "meshLayerFixtures.h"
#include "strands/StrandFrames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using test::meshSourceOf;

TEST(strandMeshGeometry, RingsPerPointTipFansForTubes) {
    // A tube of n points and s sides has s n ring vertices and 1 tip, with 2 s (n - 1) side
    // triangles and s more in the tip fan: n = 2 and s = 5 give 11 vertices and 10 + 5 triangles.
    // A ribbon has 2 n vertices and 2 (n - 1) triangles, whatever its sides. A strand of one point
    // has no segment and adds nothing.
    const struct {
        const char* name;
        std::vector<uint64_t> points;
        int style;
        int sides;
        uint64_t vertices;
        uint64_t triangles;
    } cases[] = {
        {"one point", {1}, 0, 4, 0, 0},
        {"tube of 2 points, 3 sides", {2}, 0, 3, 7, 9},
        {"tube of 2 points, 5 sides", {2}, 0, 5, 11, 15},
        {"tube sides raised to 3", {2}, 0, 2, 7, 9},
        {"ribbon of 4 points", {4}, 1, 6, 8, 6},
        {"ribbon beside a lone point", {1, 3}, 1, 4, 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayGeometry g = strandMeshGeometry(
            {meshSourceOf(test::countedStrands(c.points), c.style, c.sides)}, nullptr, {});
        EXPECT_EQ(g.vertexCount(), c.vertices);
        // The array sizes must follow the counts for an empty mesh too, which still has to say
        // that it holds triangles.
        EXPECT_EQ(g.indices.size(), 3 * c.triangles);
        EXPECT_TRUE(g.triangles);
        EXPECT_EQ(g.texCoords.size(), 2 * c.vertices);
        EXPECT_EQ(g.colors.size(), 4 * c.vertices);
    }
}

TEST(strandMeshGeometry, TubeVerticesFramesAndIndices) {
    // Strand 1 of countedStrands: (1, 0, 0), (1, 1, 0.1), (1, 2, 0.2).
    const auto strands = test::countedStrands({1, 3});
    const StrandMeshSource source = meshSourceOf(strands, 0, 3);
    const DisplayGeometry g = strandMeshGeometry({source}, nullptr, {});
    ASSERT_EQ(g.vertexCount(), 10u);
    std::vector<Vec3f> expected(10);
    StrandMeshSettings settings;
    settings.sides = 3;
    // The builder's positions are compared exactly, so both must order the vertices alike; the
    // other attributes are worked out here from the strand's points.
    buildStrandMeshGeometry(*strands, nullptr, settings, expected.data());
    const Vec3f* p = strands->strandPoints(1);
    for (uint64_t d = 0; d < 3; ++d) {
        const Vec3f t = tangentAt(p, 3, d);
        for (uint64_t k = 0; k < 3; ++k) {
            // Side k of the ring at point d, so vertex 5 is side 2 of point 1.
            const uint64_t v = 3 * d + k;
            EXPECT_EQ(test::positionOf(g, v), expected[v]) << v;
            // A ring normal points from the strand's point out to the vertex.
            test::expectNear(test::normalOf(g, v), normalized(expected[v] - p[d]));
            EXPECT_EQ((Vec3f{g.tangents[3 * v], g.tangents[3 * v + 1], g.tangents[3 * v + 2]}), t);
            EXPECT_FLOAT_EQ(g.texCoords[2 * v], 0.5f * static_cast<float>(d)) << v;
            EXPECT_EQ(g.texCoords[2 * v + 1], 0.0f) << v;
        }
    }
    // The tip vertex lies on the last point and faces along the strand, while the ring around the
    // same point faces outwards.
    EXPECT_EQ(test::positionOf(g, 9), p[2]);
    EXPECT_EQ(test::normalOf(g, 9), tangentAt(p, 3, 2));
    EXPECT_EQ(g.texCoords[18], 1.0f);
    // Side 2 wraps round to vertex 0 of each ring. The edge between 6 and 7 runs forwards in
    // triangle 3, 6, 7 and backwards in 6, 9, 7, so the fan winds the same way as the sides.
    const std::vector<uint32_t> indices{
        0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 3, 2, 3, 0, // first segment
        3, 6, 7, 3, 7, 4, 4, 7, 8, 4, 8, 5, 5, 8, 6, 5, 6, 3, // second segment
        6, 9, 7, 7, 9, 8, 8, 9, 6};                           // the tip fan
    EXPECT_EQ(g.indices, indices);
}

TEST(strandMeshGeometry, RibbonNormalsFaceAcrossTheRibbon) {
    const auto strands = test::countedStrands({3});
    const DisplayGeometry g = strandMeshGeometry({meshSourceOf(strands, 1, 4)}, nullptr, {});
    ASSERT_EQ(g.vertexCount(), 6u);
    for (uint64_t d = 0; d < 3; ++d) {
        const Vec3f t = tangentAt(strands->strandPoints(0), 3, d);
        // Taken from the second edge vertex to the first; the other way round would flip the
        // expected normal.
        const Vec3f across = test::positionOf(g, 2 * d) - test::positionOf(g, 2 * d + 1);
        test::expectNear(test::normalOf(g, 2 * d), normalized(cross(t, across)));
        EXPECT_EQ(test::normalOf(g, 2 * d), test::normalOf(g, 2 * d + 1));
    }
    EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3}));
}

TEST(strandMeshGeometry, ColoursPerPointPerStrandOrTheStrandColour) {
    const auto perPoint = test::countedStrands({2});
    // The assignment replaces the channel's values, so the list needs one value per point, or one
    // per strand for the strand channels below.
    perPoint->addPointChannel("colorR", 0.0f) = {0.1f, 0.2f};
    perPoint->addPointChannel("colorG", 0.0f) = {0.3f, 0.4f};
    perPoint->addPointChannel("colorB", 0.0f) = {0.5f, 0.6f};
    const auto perStrand = test::countedStrands({2});
    perStrand->addStrandChannel("colorR", 0.0f) = {0.7f};
    perStrand->addStrandChannel("colorG", 0.0f) = {0.8f};
    perStrand->addStrandChannel("colorB", 0.0f) = {0.9f};
    // colorB is left out: two of the three channels do not make a colour, so this source must fall
    // back to the strand colour.
    const auto partial = test::countedStrands({2});
    partial->addPointChannel("colorR", 0.0f) = {1.0f, 1.0f};
    partial->addPointChannel("colorG", 0.0f) = {1.0f, 1.0f};
    DisplaySettings settings;
    settings.strandColor = {0.25f, 0.5f, 0.75f};
    // Ribbons, two vertices per point; a source without strands in the middle is skipped.
    const DisplayGeometry g =
        strandMeshGeometry({meshSourceOf(perPoint, 1, 2), meshSourceOf(nullptr, 1, 2),
                            meshSourceOf(perStrand, 1, 2), meshSourceOf(partial, 0, 3)},
                           nullptr, settings);
    // The ribbons take vertices 0 to 3 and 4 to 7, the tube 8 to 14. Each ribbon has 2 triangles,
    // or 6 indices, which puts the tube's first index at position 12.
    ASSERT_EQ(g.vertexCount(), 15u);
    const Vec3f expected[] = {{0.1f, 0.3f, 0.5f}, {0.1f, 0.3f, 0.5f}, {0.2f, 0.4f, 0.6f},
                              {0.2f, 0.4f, 0.6f}, {0.7f, 0.8f, 0.9f}, {0.7f, 0.8f, 0.9f},
                              {0.7f, 0.8f, 0.9f}, {0.7f, 0.8f, 0.9f}};
    for (uint64_t v = 0; v < 8; ++v)
        EXPECT_EQ(test::colorOf(g, v), expected[v]) << v;
    for (uint64_t v = 8; v < 15; ++v)
        EXPECT_EQ(test::colorOf(g, v), settings.strandColor) << v;
    for (uint64_t v = 0; v < 15; ++v)
        EXPECT_EQ(g.colors[4 * v + 3], 1.0f) << v;
    // The tube's indices start at its first vertex.
    EXPECT_EQ(g.indices[12], 8u);
}

} // namespace
} // namespace velloran
