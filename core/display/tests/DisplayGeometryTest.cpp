/*
 * Checks how DisplayGeometry appends plain and smoothed polylines as pairs of line indices, and
 * what it counts when it draws from strands instead of its own arrays. Each added line numbers its
 * vertices on from those already there. With strands, the counts follow from their points and the
 * ribbon flag, and hasNormals follows a flag given to StrandLines.
 */
#include "display/DisplayGeometry.h"

#include "display/StrandLines.h"
#include "displayFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(DisplayGeometry, PolylinesAndShadedVertices) {
    DisplayGeometry g;
    const Vec3f one[] = {{1, 2, 3}};
    g.addPolyline(one, 1);
    EXPECT_TRUE(g.positions.empty());
    EXPECT_TRUE(g.isEmpty());
    const Vec3f three[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    g.addPolyline(three, 3);
    g.addPolyline(three, 2);
    EXPECT_EQ(g.vertexCount(), 5u);
    // No pair joins vertices 2 and 3, so the two lines stay apart.
    EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 1, 1, 2, 3, 4}));
    EXPECT_FALSE(g.hasNormals());
    g.reserveShaded(5);
    EXPECT_EQ(g.texCoordSize, 1);
    g.setShadedVertex(4, {0, 1, 0}, {1, 0, 0}, 0.75f);
    // Three floats per vertex: the y of vertex 4 is at 3 * 4 + 1 = 13, its x at 12.
    EXPECT_EQ(g.normals[13], 1.0f);
    EXPECT_EQ(g.tangents[12], 1.0f);
    EXPECT_EQ(g.texCoords[4], 0.75f);
    EXPECT_TRUE(g.hasNormals());
}

TEST(DisplayGeometry, SmoothedPolylines) {
    struct Case {
        std::vector<Vec3f> points;
        int segments;
        std::size_t count;
        uint64_t vertices;
    };
    const std::vector<Vec3f> three{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const Case cases[] = {
        {three, 4, 9, 9},       {three, 1, 3, 3},
        {three, 0, 3, 3},       {{{0, 0, 0}, {1, 0, 0}}, 4, 2, 2},
        {{{0, 0, 0}}, 4, 1, 0}, {{}, 4, 0, 0},
    };
    // Two spans of 4 segments give 2 * 4 + 1 = 9 points. Zero segments count as 1, and a line of
    // two points is not subdivided. A single point is returned as a count of 1 although no vertex
    // is added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        DisplayGeometry g;
        EXPECT_EQ(g.addSmoothedPolyline(c.points, c.segments), c.count);
        EXPECT_EQ(g.vertexCount(), c.vertices);
        EXPECT_EQ(g.indices.size(), c.vertices > 0 ? 2 * (c.vertices - 1) : 0);
    }
    DisplayGeometry g;
    g.addSmoothedPolyline(three, 4);
    // Through the given points, every 4th.
    EXPECT_EQ(g.positions[3 * 4], 1.0f);
    EXPECT_EQ(g.positions[3 * 8 + 1], 1.0f);
}

TEST(DisplayGeometry, CountsOfGeometryDrawnFromStrands) {
    const std::shared_ptr<StrandSet> set = test::countedStrands({3, 1, 2});
    DisplayGeometry g;
    g.lines = std::make_shared<const StrandLines>(set, nullptr, true, nullptr);
    EXPECT_EQ(g.vertexCount(), 6u);
    // The strands have 2, 0 and 1 segments, two indices each. As a ribbon, each point gives two
    // vertices and each segment six indices.
    EXPECT_EQ(g.indexCount(), 6u);
    EXPECT_TRUE(g.hasNormals());
    g.ribbon = true;
    EXPECT_EQ(g.vertexCount(), 12u);
    EXPECT_EQ(g.indexCount(), 18u);
    g.lines = std::make_shared<const StrandLines>(set, nullptr, false, nullptr);
    EXPECT_FALSE(g.hasNormals());
    g.lines =
        std::make_shared<const StrandLines>(test::countedStrands({1, 1}), nullptr, true, nullptr);
    // Strands of one point have no segment to draw, so the geometry is empty even though points
    // exist.
    EXPECT_TRUE(g.isEmpty());
}

} // namespace
} // namespace velloran
