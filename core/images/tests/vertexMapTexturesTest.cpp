#include "images/vertexMapTextures.h"

#include "images/Texture.h"
#include "mesh/ScalpMesh.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

// Vertex 0 is used by both triangles with UVs in two different texture columns; vertex 5 by
// none.
ScalpMesh seamFan() {
    ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {5, 5, 5}},
                   std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 3, 4}});
    mesh.setCornerUvs(
        {{0.25f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}});
    return mesh;
}

TEST(vertexMapFromTexture, AveragesCornersAndClamps) {
    const ScalpMesh mesh = seamFan();
    const Texture texture(2, 1, {0.2f, 0.2f, 0.2f, 1, 3.0f, 0.6f, 0.6f, 1}, 32);
    const std::vector<float> colour = vertexMapFromTexture(texture, mesh, 4);
    ASSERT_EQ(colour.size(), 24u);
    EXPECT_FLOAT_EQ(colour[1], 0.4f) << "seam vertex: mean of 0.2 and 0.6";
    EXPECT_EQ(colour[0], 1.0f) << "the mean 1.6 of 0.2 and 3, clamped";
    EXPECT_EQ(colour[4 * 3], 1.0f) << "HDR 3 stored as 1";
    EXPECT_EQ(std::vector<float>(colour.begin() + 20, colour.end()),
              (std::vector<float>{0, 0, 0, 1}))
        << "unused vertex";
    const std::vector<float> gray = vertexMapFromTexture(texture, mesh, 1);
    EXPECT_EQ(gray[5], 0.0f);
    EXPECT_NEAR(gray[1], 0.2f, 1e-6f);
    EXPECT_EQ(gray[3], 1.0f);
    EXPECT_EQ(testkit::thrownMessage([&] { vertexMapFromTexture(texture, mesh, 3); }),
              "vertexMapFromTexture: a map has 1 channel (gray) or 4 (color)");
}

TEST(textureFromVertexMap, FillsCoveredTexelsOnly) {
    // The grid covers the left half of the image only.
    const auto half = testkit::gridScalp(2, 2, [](const Vec3f& p) {
        return ScalpMesh::Uv{0.5f * p.x, p.y};
    });
    const TexturePaint gray = textureFromVertexMap(std::vector<float>(9, 0.3f), 1, *half, 8, 8);
    EXPECT_NEAR(gray.pixels()[0], 0.3f, 1e-6f);
    EXPECT_EQ(gray.pixels()[7], 0.0f);
    const TexturePaint colour = textureFromVertexMap(std::vector<float>(36, 0.3f), 4, *half, 8, 8);
    EXPECT_EQ(colour.rgba(7, 0), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_NEAR(colour.rgba(0, 0)[3], 0.3f, 1e-6f);

    EXPECT_EQ(testkit::thrownMessage([&] { textureFromVertexMap({1}, 1, *half, 0, 8); }),
              "textureFromVertexMap: one value per scalp vertex")
        << "the count is checked before the size";
    EXPECT_EQ(testkit::thrownMessage([&] { textureFromVertexMap({1}, 4, *half, 8, 8); }),
              "textureFromVertexMap: four values per scalp vertex");
}

} // namespace
} // namespace velloran
