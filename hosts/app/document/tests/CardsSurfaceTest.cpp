/*
 * Checks cardsSurface, which turns a card mesh made of quads into a triangle surface with a normal
 * and a UV per corner. The tests start from twoQuads, whose vertices can be told apart by their
 * values, and compare the corners with what cornerVertices picks from it. Others spoil or empty
 * that mesh to see the fallbacks, and one pins the material.
 */
#include "app/document/CardsSurface.h"

#include "app/lookdev/Surface.h"
#include "mesh/ScalpMesh.h"
#include "strands/CardMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran::app {
namespace {

// Two quads over six positions, (0, 1, 2, 3) and (2, 3, 4, 5), each position's normal, u and v
// telling it apart.
CardMesh twoQuads() {
    CardMesh cards;
    for (int i = 0; i < 6; ++i) {
        const auto f = static_cast<float>(i);
        // Vertex 3, for example, gets position (3, 6, 0.5), normal z 4, u 0.3 and v 0.7, so a
        // corner filled from the wrong vertex shows.
        cards.positions.push_back({f, 2.0f * f, 0.5f * static_cast<float>(i % 2)});
        cards.normals.push_back({0.0f, 0.0f, 1.0f + f});
        cards.texU.push_back(0.1f * f);
        cards.texV.push_back(1.0f - 0.1f * f);
    }
    cards.quads = {0, 1, 2, 3, 2, 3, 4, 5};
    return cards;
}

// The vertex of each triangle corner in order: a quad (a, b, c, d) splits into (a, b, c) and (a,
// c, d), so 2, 3, 4, 5 becomes 2, 3, 4 and 2, 4, 5.
const std::vector<int32_t> cornerVertices = {0, 1, 2, 0, 2, 3, 2, 3, 4, 2, 4, 5};

TEST(CardsSurface, EachQuadIsTwoTrianglesWithTheirVerticesNormals) {
    const CardMesh cards = twoQuads();
    const std::shared_ptr<const Surface> surface = cardsSurface(cards, "bake/Preview.png", 0.7f);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->name, "cards");
    ASSERT_NE(surface->mesh, nullptr);
    EXPECT_EQ(surface->mesh->points(), cards.positions);
    EXPECT_EQ(surface->mesh->triangles(),
              (std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}, {2, 3, 4}, {2, 4, 5}}));
    std::vector<Vec3f> normals;
    std::vector<ScalpMesh::Uv> uvs;
    for (const int32_t vertex : cornerVertices) {
        const auto v = static_cast<std::size_t>(vertex);
        normals.push_back(cards.normals[v]);
        uvs.push_back({cards.texU[v], cards.texV[v]});
    }
    EXPECT_EQ(surface->cornerNormals, normals);
    EXPECT_EQ(surface->mesh->cornerUvs(), uvs);
}

TEST(CardsSurface, CornersTakeTheDefaultsWhereTheCardsLackAValuePerPosition) {
    CardMesh cards = twoQuads();
    // Five normals for six positions: the short array is not used in part, and all 12 corners get
    // the up normal. Without v the complete u is dropped too.
    cards.normals.pop_back();
    cards.texV.clear();
    const std::shared_ptr<const Surface> surface = cardsSurface(cards, "bake/Preview.png", 0.7f);
    EXPECT_EQ(surface->cornerNormals, std::vector<Vec3f>(12, Vec3f{0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(surface->mesh->cornerUvs().empty());
    EXPECT_EQ(surface->material.albedoMap, "bake/Preview.png");
}

TEST(CardsSurface, TheMaterialIsWhiteAndCutOutAtHalfAlpha) {
    const std::shared_ptr<const Surface> surface = cardsSurface(twoQuads(), "p.png", 0.7f);
    SurfaceMaterial expected;
    expected.baseColor = {1.0f, 1.0f, 1.0f};
    expected.albedoMap = "p.png";
    expected.roughness = 0.7f;
    expected.metallic = 0.0f;
    expected.specular = 0.3f;
    expected.alphaCutoff = 0.5f;
    EXPECT_EQ(surface->material, expected);
    // Compared with a default Surface, so the test still holds if those defaults change.
    const Surface defaults;
    EXPECT_EQ(surface->castsShadows, defaults.castsShadows);
    EXPECT_EQ(surface->isEye, defaults.isEye);
    EXPECT_TRUE(surface->occlusion.empty());
}

TEST(CardsSurface, NoCardsGiveAnEmptySurface) {
    const std::shared_ptr<const Surface> surface = cardsSurface(CardMesh{}, "p.png", 0.5f);
    // The mesh is empty but must not be null.
    ASSERT_NE(surface->mesh, nullptr);
    EXPECT_TRUE(surface->mesh->triangles().empty());
    EXPECT_TRUE(surface->cornerNormals.empty());
}

} // namespace
} // namespace velloran::app
