/*
 * Builds caps from small scalps and checks the primitive's vertices, indices and attributes. A
 * vertex stands for a distinct pair of point and UV, numbered in the order the triangles first use
 * it. Its position is the point pushed along the point's normal by the offset, after which the
 * axes are turned if the options ask for it.
 */
#include "exchange/gltf/scalpCapGltfPrimitive.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Uv = std::array<float, 2>;

TEST(ScalpCapGltfPrimitive, CornersWithTheSamePointAndUvShareAVertex) {
    const GltfPrimitive p =
        scalpCapGltfPrimitive(test::squareScalp(false), 0.5f, GltfSceneOptions());
    EXPECT_EQ(p.positions.size(), 4u);
    EXPECT_EQ(p.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    for (const Vec3f& position : p.positions)
        EXPECT_EQ(position.z, 0.5f); // pushed along the normal
    EXPECT_EQ(p.normals, std::vector<Vec3f>(4, {0, 0, 1}));
    EXPECT_EQ(p.texCoords0[2], (Uv{0.5f, 0.5f}));
    EXPECT_EQ(p.texCoords0[1], (Uv{0.5f, 1.0f}));
    EXPECT_EQ(p.tangents.size(), 4u);
    EXPECT_TRUE(p.texCoords1.empty() && p.colors.empty() && p.tints.empty());
}

TEST(ScalpCapGltfPrimitive, AUvSeamSplitsItsPoints) {
    const GltfPrimitive p =
        scalpCapGltfPrimitive(test::squareScalp(true), 0.0f, GltfSceneOptions());
    // Four points plus a second copy of points 0 and 2 make six. The second triangle 0, 2, 3 gets
    // vertices 3, 4 and 5.
    ASSERT_EQ(p.positions.size(), 6u);
    EXPECT_EQ(p.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    // Points 0 and 2 twice each: same place and normal, their own UVs.
    EXPECT_EQ(p.positions[3], p.positions[0]);
    EXPECT_EQ(p.positions[4], p.positions[2]);
    EXPECT_EQ(p.normals[3], p.normals[0]);
    EXPECT_NE(p.texCoords0[3], p.texCoords0[0]);
}

TEST(ScalpCapGltfPrimitive, NormalsWeighByAreaAndFallBackToUp) {
    // Point 3 is used only by a triangle of no area; a point no triangle uses makes no vertex.
    ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}, {7, 7, 7}},
                    {{0, 1, 2}, {3, 3, 3}});
    // V is flipped on the way out: 0.9 at the third corner is written as 1 - 0.9 = 0.1.
    scalp.setCornerUvs({{0, 0}, {1, 0}, {0.2f, 0.9f}, {0, 0}, {0, 0}, {0, 0}});
    GltfSceneOptions options;
    options.zUp = true;
    const GltfPrimitive p = scalpCapGltfPrimitive(scalp, 1.0f, options);
    ASSERT_EQ(p.positions.size(), 4u);
    EXPECT_EQ(p.normals[3], (Vec3f{0, 0, -1})); // (0, 1, 0) before the turn to Y-up
    // Point (2, 2, 2) moves by 1 along (0, 1, 0) to (2, 3, 2), and the turn takes (x, y, z) to (x,
    // z, -y), giving (2, 2, -3). The push therefore has to come before the turn.
    EXPECT_EQ(p.positions[3], (Vec3f{2, 2, -3}));
    EXPECT_EQ(p.normals[0], (Vec3f{0, 1, 0}));
    EXPECT_FLOAT_EQ(p.texCoords0[2][0], 0.2f);
    EXPECT_FLOAT_EQ(p.texCoords0[2][1], 0.1f);

    options.withTangents = false;
    EXPECT_TRUE(scalpCapGltfPrimitive(scalp, 1.0f, options).tangents.empty());
}

TEST(ScalpCapGltfPrimitive, RefusesAScalpWithoutUvs) {
    const ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    test::expectInvalid([&] { scalpCapGltfPrimitive(scalp, 0.1f, GltfSceneOptions()); },
                        "glTF: the scalp has no UVs");
}

} // namespace
} // namespace velloran
