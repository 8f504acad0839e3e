/*
 * Checks the buffers built from a mesh of two cards and one vertex outside them, with texture
 * coordinates asked for and not, and that an empty mesh gives empty geometry.
 */
#include "display/cardsDisplayMesh.h"

#include "guideFixtures.h"
#include "meshLayerFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(cardsDisplayMesh, EveryVertexSizedTwoTrianglesPerQuad) {
    // Rows and segments across: 2 rows of 2 vertices take 0 to 3 and 2 rows of 3 take 4 to 9, so
    // the vertex pushed below is number 10.
    CardMesh mesh = test::cardMeshOf({{2, 1}, {2, 2}});
    // A vertex no card owns.
    mesh.positions.push_back({5, 5, 5});
    mesh.normals.push_back({0, 1, 0});
    mesh.texU.push_back(0.5f);
    mesh.texV.push_back(0.5f);
    for (const bool withUvs : {false, true}) {
        SCOPED_TRACE(withUvs);
        const DisplayGeometry g = cardsDisplayMesh(mesh, withUvs);
        EXPECT_TRUE(g.triangles);
        EXPECT_TRUE(g.surface);
        EXPECT_TRUE(g.textured);
        ASSERT_EQ(g.vertexCount(), 11u);
        ASSERT_EQ(g.texCoords.size(), 22u);
        ASSERT_EQ(g.colors.size(), 44u);
        for (uint64_t v = 0; v < 10; ++v) {
            EXPECT_EQ(test::positionOf(g, v), mesh.positions[v]) << v;
            EXPECT_EQ(g.texCoords[2 * v], withUvs ? mesh.texU[v] : 0.0f) << v;
            EXPECT_EQ(g.texCoords[2 * v + 1], withUvs ? mesh.texV[v] : 0.0f) << v;
        }
        // Vertex 10 keeps the fill values, zeros and colour 0.5, although the mesh gives it a
        // position and a normal, because only the vertices of cards are copied.
        EXPECT_EQ(test::positionOf(g, 10), Vec3f{});
        EXPECT_EQ(test::normalOf(g, 10), Vec3f{});
        EXPECT_EQ(g.texCoords[20], 0.0f);
        for (uint64_t k = 40; k < 44; ++k)
            EXPECT_EQ(g.colors[k], 0.5f);
        // Quads (0, 1, 3, 2), then the second card's (4, 5, 8, 7) and (5, 6, 9, 8).
        EXPECT_EQ(g.indices,
                  (std::vector<uint32_t>{0, 1, 3, 0, 3, 2, 4, 5, 8, 4, 8, 7, 5, 6, 9, 5, 9, 8}));
    }
    EXPECT_TRUE(cardsDisplayMesh(CardMesh{}, true).isEmpty());
}

} // namespace
} // namespace velloran
