/*
 * Exercises the conversion of a card mesh into one glTF primitive: the layout check, the second UV
 * set, the change of frame, the split of quads into triangles, and the optional tangents and
 * tints. The tests start from test::cardGrid and alter only what they are about, so a wrong result
 * points to one step of the conversion.
 */
#include "exchange/gltf/cardsGltfPrimitive.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Uv = std::array<float, 2>;

TEST(CardsGltfPrimitive, RefusesCardsThatAreNotLaidOut) {
    // Lengths have to match exactly: one v too many is refused just like one u too few, and an
    // empty mesh does not pass as consistent.
    const std::vector<std::pair<const char*, std::function<void(CardMesh&)>>> cases = {
        {"no quads", [](CardMesh& m) { m.quads.clear(); }},
        {"a normal short", [](CardMesh& m) { m.normals.pop_back(); }},
        {"a u short", [](CardMesh& m) { m.texU.pop_back(); }},
        {"a v too many", [](CardMesh& m) { m.texV.push_back(0); }},
        {"nothing at all", [](CardMesh& m) { m = CardMesh(); }},
    };
    for (const auto& [name, breakMesh] : cases) {
        SCOPED_TRACE(name);
        CardMesh mesh = test::cardGrid(3, 2);
        breakMesh(mesh);
        EXPECT_FALSE(cardsLaidOut(mesh));
        test::expectInvalid([&] { cardsGltfPrimitive(mesh, GltfSceneOptions()); },
                            "glTF: the cards are not laid out");
    }
    // The unbroken grid passes, so the refusals above come from the breaks alone.
    EXPECT_TRUE(cardsLaidOut(test::cardGrid(3, 2)));
}

TEST(CardsGltfPrimitive, CardUvsRunAcrossAndAlongEachCard) {
    const GltfPrimitive p = cardsGltfPrimitive(test::cardGrid(3, 2), GltfSceneOptions());
    // Three columns and three rows of vertices: the first value is column / 2, the second row / 2.
    EXPECT_EQ(p.texCoords1, (std::vector<Uv>{{0, 0},
                                             {0.5f, 0},
                                             {1, 0},
                                             {0, 0.5f},
                                             {0.5f, 0.5f},
                                             {1, 0.5f},
                                             {0, 1},
                                             {0.5f, 1},
                                             {1, 1}}));

    // A one-row card sits at 0 along; a card of no segments counts as one; a later card
    // overwrites an earlier one's vertices; vertices past the mesh are skipped.
    CardMesh mesh = test::cardGrid(2, 1);
    // Adds vertices 4 to 7, which the grid's own card does not cover, for the two cards below.
    mesh.positions.resize(8, {5, 5, 0});
    mesh.normals.resize(8, {0, 0, 1});
    mesh.texU.resize(8, 0.5f);
    mesh.texV.resize(8, 0.5f);
    // Covers vertices 4 and 5, which get (0, 0) and (1, 0).
    CardMesh::Card single;
    single.firstVertex = 4;
    single.rows = 1;
    single.widthSegments = 0;
    // Three rows of two vertices would fill 5 to 10, but the mesh ends at 7: vertex 5 is
    // overwritten with (0, 0), 6 gets (1, 0), 7 gets (0, 0.5), and 8 to 10 are skipped.
    CardMesh::Card beyond;
    beyond.firstVertex = 5;
    beyond.rows = 3;
    beyond.widthSegments = 1;
    mesh.cards.insert(mesh.cards.end(), {single, beyond});
    EXPECT_EQ(cardsGltfPrimitive(mesh, GltfSceneOptions()).texCoords1,
              (std::vector<Uv>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {1, 0}, {0, 0.5f}}));

    GltfSceneOptions noCardUvs;
    noCardUvs.withCardUvs = false;
    EXPECT_TRUE(cardsGltfPrimitive(test::cardGrid(3, 2), noCardUvs).texCoords1.empty());
}

TEST(CardsGltfPrimitive, VerticesKeepTheirOrderInGltfsFrame) {
    CardMesh mesh = test::cardGrid(2, 1);
    // Going from Z up to Y up maps (x, y, z) to (x, z, -y), so with the scale of 0.01 this becomes
    // (1, 3, -2). Normals turn the same way but are not scaled.
    mesh.positions[1] = {100, 200, 300};
    mesh.normals[1] = {0, 0, 1};
    mesh.texU[1] = 0.25f;
    mesh.texV[1] = 0.75f;
    GltfSceneOptions options;
    options.zUp = true;
    options.scale = 0.01f;
    const GltfPrimitive p = cardsGltfPrimitive(mesh, options);
    ASSERT_EQ(p.positions.size(), 4u);
    EXPECT_FLOAT_EQ(p.positions[1].x, 1.0f);
    EXPECT_FLOAT_EQ(p.positions[1].y, 3.0f);
    EXPECT_FLOAT_EQ(p.positions[1].z, -2.0f);
    EXPECT_EQ(p.normals[1], (Vec3f{0, 1, 0}));
    // Only v is flipped: 1 - 0.75 = 0.25.
    EXPECT_EQ(p.texCoords0[1], (Uv{0.25f, 0.25f}));
    EXPECT_EQ(p.material, -1);
    EXPECT_TRUE(p.colors.empty());
}

TEST(CardsGltfPrimitive, QuadsBecomeTrianglesFacingTheirNormals) {
    CardMesh mesh = test::cardGrid(2, 1); // one quad (0, 1, 3, 2) facing +Z
    GltfPrimitive p = cardsGltfPrimitive(mesh, GltfSceneOptions());
    EXPECT_EQ(p.indices, (std::vector<uint32_t>{0, 1, 3, 0, 3, 2}));
    mesh.normals.assign(4, {0, 0, -1});
    mesh.quads = {0, 1, 3, 2, 1, 0}; // the trailing partial quad is dropped
    p = cardsGltfPrimitive(mesh, GltfSceneOptions());
    // With the normals reversed, both triangles swap their last two corners: (0, 1, 3) becomes (0,
    // 3, 1) and (0, 3, 2) becomes (0, 2, 3).
    EXPECT_EQ(p.indices, (std::vector<uint32_t>{0, 3, 1, 0, 2, 3}));
}

TEST(CardsGltfPrimitive, TangentsAndTintsAsAskedAndAvailable) {
    CardMesh mesh = test::cardGrid(3, 2);
    GltfPrimitive p = cardsGltfPrimitive(mesh, GltfSceneOptions());
    // The fourth component is the handedness: the normal +Z crossed with the tangent +X gives +Y,
    // the direction in which v grows, hence +1.
    ASSERT_EQ(p.tangents.size(), 9u);
    for (const auto& t : p.tangents) // u grows along +X, v along +Y
        EXPECT_EQ(t, (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_TRUE(p.tints.empty());

    // Eight tints for nine vertices are left out without an error; the ninth, added below, makes
    // them count.
    mesh.tints.assign(8, {0.5f, 1, 2});
    EXPECT_TRUE(cardsGltfPrimitive(mesh, GltfSceneOptions()).tints.empty());
    mesh.tints.push_back({2, 2, 0});
    p = cardsGltfPrimitive(mesh, GltfSceneOptions());
    EXPECT_EQ(p.tints, mesh.tints);

    GltfSceneOptions noTangents;
    noTangents.withTangents = false;
    mesh.quads.back() = 9; // past the vertices: only the tangent pass would notice
    EXPECT_TRUE(cardsGltfPrimitive(mesh, noTangents).tangents.empty());
    test::expectInvalid([&] { cardsGltfPrimitive(mesh, GltfSceneOptions()); },
                        "glTF: an index is out of range");
}

} // namespace
} // namespace velloran
