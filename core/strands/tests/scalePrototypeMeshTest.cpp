/*
 * Checks the plate meshes made by scalePrototypeMesh and handed out by name through
 * builtinPrototype. The built-in plates are tested for matching array sizes, bounds, unit normals,
 * valid indices and outward winding. Further tests cover the vertex order, the outline given by
 * plateHalfWidth and the lower limit on rows and columns.
 */
#include "strands/scalePrototypeMesh.h"

#include "strands/builtinPrototypes.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(scalePrototypeMesh, EveryBuiltinPlateIsAClosedValidMeshInsideTheUnitFrame) {
    for (const char* name : builtinPrototypeNames()) {
        SCOPED_TRACE(name);
        const InstancePrototype* plate = builtinPrototype(name);
        ASSERT_NE(plate, nullptr);
        EXPECT_TRUE(plate->valid);
        EXPECT_NE(plate->hash, 0u);
        // Positions, normals and uvs share one index, so their sizes must agree. The 324 indices
        // make 108 triangles.
        EXPECT_EQ(plate->positions.size(), 96u);
        EXPECT_EQ(plate->normals.size(), 96u);
        EXPECT_EQ(plate->uvs.size(), 96u);
        EXPECT_EQ(plate->indices.size(), 324u);
        for (const Vec3f& p : plate->positions) {
            EXPECT_GE(p.x, -0.5f);
            EXPECT_LE(p.x, 0.5f);
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, 1.0f);
            EXPECT_GE(p.z, 0.0f);
        }
        // The last vertex is the centre of the bottom fan, which lies on the plane z = 0.
        EXPECT_EQ(plate->positions.back(), (Vec3f{0.0f, 0.45f, 0.0f}));
        for (const uint32_t index : plate->indices)
            EXPECT_LT(index, plate->positions.size());
        for (const Vec3f& n : plate->normals)
            EXPECT_NEAR(length(n), 1.0f, 1e-5f);
        // Wound outward: the signed volume of the closed outline is positive.
        double volume = 0.0;
        const auto& ix = plate->indices;
        const auto& ps = plate->positions;
        // Each triangle spans a tetrahedron with the origin, whose signed volume is a sixth of the
        // triple product. Reversing the winding would flip the sign of the sum.
        for (std::size_t t = 0; t < ix.size(); t += 3)
            volume += dot(ps[ix[t]], cross(ps[ix[t + 1]], ps[ix[t + 2]])) / 6.0;
        EXPECT_GT(volume, 0.01);
    }
    EXPECT_NE(builtinPrototype("velloran:scale")->hash,
              builtinPrototype("velloran:scaleRound")->hash);
}

TEST(scalePrototypeMesh, TheTopFacesUpAndTheBottomDown) {
    const InstancePrototype& plate = *builtinPrototype("velloran:scale");
    // The top grid comes first in the vertex list with 5 points to a row, so this is row 3, column
    // 2.
    EXPECT_GT(plate.normals[3 * 5 + 2].z, 0.9f);        // the top grid's middle
    EXPECT_EQ(plate.normals.back(), (Vec3f{0, 0, -1})); // the bottom fan's centre
}

TEST(scalePrototypeMesh, PlateHalfWidthRunsFromTheBaseOverTheWidestPointToAnEdgeAtTheTip) {
    // Width 2 gives a half-width of 1 at the widest point, and the base share of 0.4 gives 0.4 *
    // 1. The tip keeps 0.01 instead of closing to 0, whichever pointedness is used.
    for (const float pointedness : {0.0f, 1.0f}) {
        ScalePlateShape shape;
        shape.width = 2.0f;
        shape.baseWidth = 0.4f;
        shape.widestAt = 0.3f;
        shape.pointedness = pointedness;
        SCOPED_TRACE(pointedness);
        EXPECT_FLOAT_EQ(plateHalfWidth(shape, 0.0f), 0.4f);
        EXPECT_FLOAT_EQ(plateHalfWidth(shape, 0.3f), 1.0f);
        EXPECT_EQ(plateHalfWidth(shape, 1.0f), 0.01f);
        // Both places lie past the widest point at 0.3, where the plate has to narrow towards the
        // tip.
        EXPECT_LT(plateHalfWidth(shape, 0.9f), plateHalfWidth(shape, 0.6f));
    }
}

TEST(scalePrototypeMesh, TooFewRowsOrColumnsCountAsTwo) {
    ScalePlateShape small;
    small.rows = 1;
    small.columns = -3;
    ScalePlateShape two;
    two.rows = 2;
    two.columns = 2;
    const InstancePrototype a = scalePrototypeMesh(small);
    const InstancePrototype b = scalePrototypeMesh(two);
    // Two by two cells give 3 * 3 = 9 grid points. Eight of them lie on the rim, which accounts
    // for three more vertices each, and the fan's centre is the last one: 34 in all.
    EXPECT_EQ(a.positions.size(), 9u + 3u * 8u + 1u);
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.indices, b.indices);
    // The hash must agree too, so it cannot depend on the rows and columns as they were asked for.
    EXPECT_EQ(a.hash, b.hash);
}

} // namespace
} // namespace velloran
