/*
 * Cuts runs of triangles, given as a first index and a count, out of a small grid and checks what
 * the new mesh carries over. Points are renumbered without the unused ones, per-corner data
 * follows its triangles, and polygons survive only if the range does not split them. The grid's
 * attributes are numbered by corner, so a wrong offset shows up as a wrong value.
 */
#include "mesh/cutTriangleRange.h"

#include "mesh/ScalpMesh.h"
#include "mesh/tests/cageFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// A 3 x 1 grid (8 points, 6 triangles, 3 polygons of 2) with every attribute.
ScalpMesh attributedStrip() {
    ScalpMesh mesh = testkit::quadGrid(3, 1);
    std::vector<ScalpMesh::Uv> uvs;
    std::vector<ScalpMesh::Color> colors;
    // 6 triangles x 3 corners = 18 values; the first component is the corner's own index.
    for (int c = 0; c < 18; ++c) {
        uvs.push_back({static_cast<float>(c), 0.5f});
        colors.push_back({static_cast<float>(c), 0, 0, 1});
    }
    mesh.setCornerUvs(uvs);
    mesh.setColorSet("c", colors);
    std::vector<Vec3f> rest = mesh.points();
    for (Vec3f& p : rest)
        p.z = 2.0f;
    mesh.setRestPoints(rest);
    mesh.setSubdivision(2, "from a file");
    return mesh;
}

TEST(CutTriangleRange, KeepsTheRangesAttributesAndOnlyItsPoints) {
    const ScalpMesh mesh = attributedStrip();
    const ScalpMesh middle = cutTriangleRange(mesh, 2, 2); // the second square
    ASSERT_EQ(middle.points().size(), 4u);
    EXPECT_EQ(middle.points(), (std::vector<Vec3f>{mesh.points()[1], mesh.points()[2],
                                                   mesh.points()[5], mesh.points()[6]}));
    // The kept points 1, 2, 5 and 6 become 0 to 3 in their old order, so the old triangle (1, 2,
    // 6) reads (0, 1, 3).
    EXPECT_EQ(middle.triangles()[0], (ScalpMesh::Triangle{0, 1, 3}));
    // Triangles 2 and 3 own corners 6 to 11, hence 6 at the front here and 11 at the back of the
    // colours.
    EXPECT_EQ(middle.cornerUvs().front()[0], 6.0f);
    EXPECT_EQ(middle.cornerUvs().size(), 6u);
    EXPECT_EQ(middle.colorSet("c")->back()[0], 11.0f);
    EXPECT_EQ(middle.restPoints().size(), 4u);
    EXPECT_EQ(middle.restPoints()[0].z, 2.0f);
    // Polygons are stored as triangle counts: one square of two triangles.
    EXPECT_EQ(middle.polygons(), (std::vector<int32_t>{2}));
    EXPECT_EQ(middle.subdivisionLevels(), 2);
    EXPECT_EQ(middle.subdivisionSource(), "from a file");
    EXPECT_TRUE(middle.pieces().empty());
    EXPECT_FALSE(middle.isPiece());
    EXPECT_EQ(middle.refinedLevel(), 0);

    // Points between used ones are dropped too: the first and the last square.
    const ScalpMesh ends(mesh.points(), {mesh.triangles()[0], mesh.triangles()[5]});
    const ScalpMesh cut = cutTriangleRange(ends, 0, 2);
    EXPECT_EQ(cut.points().size(), 6u);
    EXPECT_EQ(cut.points()[2], mesh.points()[2]);
}

TEST(CutTriangleRange, ClampsTheRangeAndDropsSplitPolygons) {
    const ScalpMesh mesh = attributedStrip();
    // A start equal to the triangle count gives an empty mesh, yet the subdivision setting is
    // still copied.
    const ScalpMesh past = cutTriangleRange(mesh, 6, 3);
    EXPECT_TRUE(past.points().empty());
    EXPECT_TRUE(past.triangles().empty());
    EXPECT_TRUE(past.cornerUvs().empty());
    EXPECT_EQ(past.subdivisionLevels(), 2);

    const ScalpMesh tail = cutTriangleRange(mesh, 4, 100);
    EXPECT_EQ(tail.triangles().size(), 2u);

    // Triangles 1 and 2 are halves of different squares, so no whole polygon remains to describe
    // them.
    const ScalpMesh split = cutTriangleRange(mesh, 1, 2);
    EXPECT_EQ(split.triangles().size(), 2u);
    EXPECT_TRUE(split.polygons().empty());

    const ScalpMesh bare = testkit::quadGrid(2, 1, false);
    const ScalpMesh plain = cutTriangleRange(bare, 0, 2);
    EXPECT_TRUE(plain.cornerUvs().empty());
    EXPECT_TRUE(plain.restPoints().empty());
    EXPECT_TRUE(plain.polygons().empty());
    EXPECT_TRUE(plain.colorSetNames().empty());
    EXPECT_EQ(plain.subdivisionSource(), "");
}

} // namespace
} // namespace velloran
