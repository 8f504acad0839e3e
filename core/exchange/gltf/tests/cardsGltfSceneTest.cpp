/*
 * Checks how a card mesh and its baked maps are added to a scene: which check fires first on bad
 * input, what is appended and with which indices, and that the result passes the JSON writer. The
 * refusal and append tests begin with test::texturedScene, which already holds content, so that
 * both untouched entries and shifted indices become visible. Geometry is compared with a direct
 * cardsGltfPrimitive call, and textures with PNGs encoded from texels written out by hand.
 */
#include "exchange/gltf/cardsGltfScene.h"

#include "exchange/gltf/cardsGltfPrimitive.h"
#include "exchange/gltf/gltfJson.h"
#include "images/compressedPng.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velloran {
namespace {

// Names in scene order, so one comparison covers both the count and the order.
std::vector<std::string> textureNames(const GltfScene& scene) {
    std::vector<std::string> names;
    for (const GltfTexture& texture : scene.textures)
        names.push_back(texture.name);
    return names;
}

TEST(CardsGltfScene, RefusesInCheckOrderAndLeavesTheSceneUnchanged) {
    struct Case {
        const char* name;
        std::function<void(CardMesh&, CardMapBytes&)> breakInput;
        std::string message;
    };
    // The first three inputs are broken in two ways each, and the expected message tells which
    // check comes first. The others spoil a single thing: colour and coverage are measured against
    // the size by a glTF check, while a short AO map is noticed only by the PNG encoder, hence the
    // different message prefix. A side of 0x80000000 is one more than int32_t can hold.
    const std::vector<Case> cases = {
        {"not laid out before not baked",
         [](CardMesh& m, CardMapBytes& b) {
             m.normals.pop_back();
             b = CardMapBytes();
         },
         "glTF: the cards are not laid out"},
        {"not baked before the tangents",
         [](CardMesh& m, CardMapBytes& b) {
             // Past the nine vertices, which the tangent pass would report if it ran before the
             // bake check.
             m.quads.back() = 99;
             b.size = 0;
         },
         "glTF: the cards are not baked"},
        {"the tangents before the maps",
         [](CardMesh& m, CardMapBytes& b) {
             // The first index past the grid's vertices 0 to 8.
             m.quads.back() = 9;
             b.color.pop_back();
         },
         "glTF: an index is out of range"},
        {"Color one byte short", [](CardMesh&, CardMapBytes& b) { b.color.pop_back(); },
         "glTF: the baked maps do not match their size"},
        {"Coverage one byte long", [](CardMesh&, CardMapBytes& b) { b.coverage.push_back(0); },
         "glTF: the baked maps do not match their size"},
        {"maps of a side past int32", [](CardMesh&, CardMapBytes& b) { b.size = 0x80000000u; },
         "glTF: the baked maps do not match their size"},
        {"AO one byte short", [](CardMesh&, CardMapBytes& b) { b.ao.pop_back(); },
         "encodePng: pixel count does not match the size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since breakInput alters its arguments.
        CardMesh mesh = test::cardGrid(3, 2);
        CardMapBytes maps = test::bakedCardMaps(2);
        c.breakInput(mesh, maps);
        GltfScene scene = test::texturedScene();
        test::expectInvalid([&] { cardsGltfScene(scene, mesh, maps, test::heroCardsOptions()); },
                            c.message);
        // The starting scene has two textures, one material and one mesh; finding the same counts
        // and names again shows that the failed call appended nothing.
        EXPECT_EQ(textureNames(scene), (std::vector<std::string>{"t0", "t1"}));
        ASSERT_EQ(scene.materials.size(), 1u);
        EXPECT_EQ(scene.materials[0].name, "mat");
        ASSERT_EQ(scene.meshes.size(), 1u);
        EXPECT_EQ(scene.meshes[0].name, "m");
    }

    // Without tangents no tangent check runs.
    CardMesh mesh = test::cardGrid(3, 2);
    mesh.quads.back() = 9;
    GltfSceneOptions options = test::heroCardsOptions();
    options.withTangents = false;
    GltfScene scene;
    // The scene was empty, so its first mesh has index 0; the index 9 gets through because only
    // the tangent pass would look at it here.
    EXPECT_EQ(cardsGltfScene(scene, mesh, test::bakedCardMaps(2), options), 0);
    EXPECT_TRUE(scene.meshes[0].primitives[0].tangents.empty());
}

TEST(CardsGltfScene, AppendsTwoTexturesAMaterialAndAMeshAfterWhatTheSceneHolds) {
    GltfScene scene = test::texturedScene();
    const CardMesh mesh = test::cardGrid(3, 2);
    // The scene already holds one mesh, so the new one gets index 1.
    EXPECT_EQ(cardsGltfScene(scene, mesh, test::bakedCardMaps(2), test::heroCardsOptions()), 1);

    EXPECT_EQ(textureNames(scene),
              (std::vector<std::string>{"t0", "t1", "hero_cards_BaseColor", "hero_cards_ORM"}));
    ASSERT_EQ(scene.materials.size(), 2u);
    // The material's other fields are cardsGltfMaterial's; here its name and texture indices.
    const GltfMaterial& material = scene.materials[1];
    EXPECT_EQ(material.name, "hero_cards_Mat");
    EXPECT_EQ(material.baseColorTexture, 2);
    EXPECT_EQ(material.metallicRoughnessTexture, 3);
    EXPECT_EQ(material.occlusionTexture, 3);
    EXPECT_EQ(material.roughnessFactor, 0.7f);

    ASSERT_EQ(scene.meshes.size(), 2u);
    EXPECT_EQ(scene.meshes[1].name, "hero_cards");
    ASSERT_EQ(scene.meshes[1].primitives.size(), 1u);
    const GltfPrimitive& added = scene.meshes[1].primitives[0];
    // Made with the same options, so the scene function has to hand the geometry on unchanged; the
    // material index is what it sets itself.
    const GltfPrimitive expected = cardsGltfPrimitive(mesh, test::heroCardsOptions());
    EXPECT_EQ(added.material, 1);
    EXPECT_EQ(added.positions, expected.positions);
    EXPECT_EQ(added.indices, expected.indices);
    EXPECT_EQ(added.texCoords1, expected.texCoords1);
    EXPECT_EQ(added.tangents, expected.tangents);

    // Base colour: Color's three bytes and coverage per texel; ORM: (AO, 255, 255).
    const std::vector<uint8_t> rgba = {0, 1, 2, 200, 3, 4, 5, 199, 6, 7, 8, 198, 9, 10, 11, 197};
    const std::vector<uint8_t> orm = {100, 255, 255, 101, 255, 255, 102, 255, 255, 103, 255, 255};
    EXPECT_EQ(scene.textures[2].png, compressedPng(2, 2, 4, rgba));
    EXPECT_EQ(scene.textures[3].png, compressedPng(2, 2, 3, orm));

    GltfBuffer buffer;
    // gltfJson throws at its first failing check, so returning shows that the appended entries and
    // their indices fit the scene.
    EXPECT_NO_THROW(gltfJson(scene, buffer, true));
}

TEST(CardsGltfScene, ADegenerateNormalStillMakesAValidScene) {
    CardMesh mesh = test::cardGrid(2, 1);
    mesh.normals[2] = {0, 0, 0};
    GltfScene scene;
    scene.rootName = "hero";
    ASSERT_EQ(cardsGltfScene(scene, mesh, test::bakedCardMaps(1), test::heroCardsOptions()), 0);
    // A zero vector has no direction, while glTF asks for unit normals, so the vertex gets +Y
    // instead.
    EXPECT_EQ(scene.meshes[0].primitives[0].normals[2], (Vec3f{0, 1, 0}));
    GltfBuffer buffer;
    const nlohmann::json document = gltfJson(scene, buffer, true);
    EXPECT_EQ(document["materials"][0]["name"], "hero_cards_Mat");
    // The base colour and the ORM map.
    EXPECT_EQ(document["textures"].size(), 2u);
}

} // namespace
} // namespace velloran
