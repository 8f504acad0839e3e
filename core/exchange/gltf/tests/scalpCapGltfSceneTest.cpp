/*
 * Checks the two ways of adding a scalp cap to a scene that already holds other content.
 * scalpCapGltfMesh takes a finished bake and appends a texture, a material and a mesh;
 * scalpCapGltfScene first bakes the strands and works out the size and offset. Indices written
 * into the new parts have to count what the scene held before. A refused input must leave the
 * scene as it was, which the tests check against a copy taken before the call.
 */
#include "exchange/gltf/scalpCapGltfScene.h"

#include "exchange/gltf/cardsGltfMaterial.h"
#include "exchange/gltf/gltfJson.h"
#include "exchange/gltf/packRgba.h"
#include "exchange/gltf/scalpCapGltfPrimitive.h"
#include "exchange/gltf/scalpCapSizes.h"
#include "images/compressedPng.h"
#include "strands/StrandSet.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// A bake of size x size texels whose bytes differ texel by texel.
ScalpBake squareBake(int32_t size) {
    // For size 4 this gives 16 texels: 48 colour bytes and 16 coverage bytes. The bytes wrap at
    // 256, but since 7 is odd the first 256 colour bytes are all different, so a shifted or
    // swapped texel shows.
    ScalpBake bake;
    bake.size = size;
    const auto texels = std::size_t(size) * std::size_t(size);
    for (std::size_t i = 0; i < texels * 3; ++i)
        bake.color.push_back(uint8_t(i * 7));
    for (std::size_t i = 0; i < texels; ++i)
        bake.alpha.push_back(uint8_t(255 - i));
    return bake;
}

GltfSceneOptions capOptions() {
    GltfSceneOptions options;
    options.name = "hero_scalpCap";
    options.roughness = 0.8f;
    return options;
}

// The PNG's width and height from its IHDR chunk.
std::pair<uint32_t, uint32_t> pngSize(const std::vector<uint8_t>& png) {
    // PNG stores its numbers high byte first. The width sits at byte 16, after the 8-byte
    // signature and the chunk's 4-byte length and 4-byte type, and the height follows at 20. The
    // caller must pass at least 24 bytes.
    auto word = [&](std::size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
               uint32_t(png[at + 3]);
    };
    return {word(16), word(20)};
}

void expectSameCounts(const GltfScene& scene, const GltfScene& before) {
    // Compares counts alone, so a change inside an existing entry goes unnoticed here.
    EXPECT_EQ(scene.textures.size(), before.textures.size());
    EXPECT_EQ(scene.materials.size(), before.materials.size());
    EXPECT_EQ(scene.meshes.size(), before.meshes.size());
}

TEST(ScalpCapGltfMesh, RefusesInCheckOrderAndLeavesTheSceneUnchanged) {
    struct Case {
        const char* name;
        std::function<void(ScalpMesh&, ScalpBake&)> breakInput;
        std::string message;
    };
    // Where a case breaks two rules at once, the message tells which check ran first. The first
    // case has neither UVs nor a bake, and the second has size 0 next to maps that still hold 4 x
    // 4 texels. The last two miss the expected 48 and 16 bytes by one.
    const std::vector<Case> cases = {
        {"no UVs before not baked",
         [](ScalpMesh& s, ScalpBake& b) {
             s.setCornerUvs({});
             b = ScalpBake();
         },
         "glTF: the scalp has no UVs"},
        {"not baked before the maps", [](ScalpMesh&, ScalpBake& b) { b.size = 0; },
         "glTF: the scalp is not baked"},
        {"colour one byte short", [](ScalpMesh&, ScalpBake& b) { b.color.pop_back(); },
         "glTF: the baked maps do not match their size"},
        {"coverage one byte long", [](ScalpMesh&, ScalpBake& b) { b.alpha.push_back(0); },
         "glTF: the baked maps do not match their size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScalpMesh scalp = test::squareScalp(false);
        ScalpBake bake = squareBake(4);
        c.breakInput(scalp, bake);
        const GltfScene before = test::texturedScene();
        GltfScene scene = before;
        test::expectInvalid([&] { scalpCapGltfMesh(scene, scalp, bake, 0.1f, capOptions()); },
                            c.message);
        expectSameCounts(scene, before);
        // The last texture's bytes are compared too, since the counts would not show a texture
        // that was overwritten in place.
        EXPECT_EQ(scene.textures.back().png, before.textures.back().png);
    }
}

// texturedScene holds 2 textures, 1 material and 1 mesh, as the cards leave a scene.
TEST(ScalpCapGltfMesh, AppendsTextureMaterialAndMeshAfterWhatTheSceneHolds) {
    GltfScene scene = test::texturedScene();
    const ScalpMesh scalp = test::squareScalp(true);
    const ScalpBake bake = squareBake(4);
    const GltfSceneOptions options = capOptions();
    // The result 1 is also the index of the mesh appended behind the existing one.
    EXPECT_EQ(scalpCapGltfMesh(scene, scalp, bake, 0.25f, options), 1);

    ASSERT_EQ(scene.textures.size(), 3u);
    EXPECT_EQ(scene.textures[2].name, "hero_scalpCap_BaseColor");
    // Four channels per texel: colour and coverage travel in one RGBA image, so the material needs
    // no separate opacity texture.
    EXPECT_EQ(scene.textures[2].png, compressedPng(4, 4, 4, packRgba(4, bake.color, bake.alpha)));
    ASSERT_EQ(scene.materials.size(), 2u);
    const GltfMaterial& material = scene.materials[1];
    EXPECT_EQ(material.name, "hero_scalpCap_Mat");
    // Index 2 is the appended texture; 0 and 1 belong to the material that was there before.
    EXPECT_EQ(material.baseColorTexture, 2);
    EXPECT_EQ(material.extras, scalpCapGltfMaterial(options, 2).extras);
    EXPECT_EQ(material.alphaMode, GltfAlphaMode::Blend);
    EXPECT_FALSE(material.doubleSided);

    ASSERT_EQ(scene.meshes.size(), 2u);
    EXPECT_EQ(scene.meshes[1].name, "hero_scalpCap");
    ASSERT_EQ(scene.meshes[1].primitives.size(), 1u);
    const GltfPrimitive& primitive = scene.meshes[1].primitives[0];
    EXPECT_EQ(primitive.material, 1);
    const GltfPrimitive expected = scalpCapGltfPrimitive(scalp, 0.25f, options);
    EXPECT_EQ(primitive.positions, expected.positions);
    EXPECT_EQ(primitive.indices, expected.indices);
    EXPECT_EQ(primitive.texCoords0, expected.texCoords0);
    // The seam splits two of the four points, so there are six vertices and as many tangents.
    EXPECT_EQ(primitive.tangents.size(), 6u);
    GltfBuffer buffer;
    // Serialising the whole scene shows that the new texture, material and mesh indices fit
    // together with the old ones.
    EXPECT_NO_THROW(gltfJson(scene, buffer, true));
}

TEST(ScalpCapGltfScene, BakesAtTheChosenSizeAndOffsetsByTheScalpSize) {
    StrandSet strands;
    // One strand standing 0.02 high on the middle of the unit square gives the baker something to
    // draw.
    strands.addStrand(1, {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.02f}}, {1, 1}, {0, 0.3f, 0.3f});
    const ScalpMesh scalp = test::squareScalp(false);
    GltfSceneOptions options = capOptions();
    options.withCardUvs = true; // the cap never has card UVs
    // A request of 16 wins over the fallback of 1024, and a request of 5 is raised to the minimum
    // of 16 even though no fallback is given.
    struct Case {
        int32_t requested;
        int32_t fallback;
        uint32_t side;
    };
    // A fallback of 4 goes to the baker as it is, which bakes at least 8 texels.
    for (const Case& c : {Case{16, 1024, 16}, Case{0, 4, 8}, Case{5, 0, 16}}) {
        SCOPED_TRACE(c.requested);
        GltfScene scene = test::texturedScene();
        EXPECT_EQ(scalpCapGltfScene(scene, strands, scalp, c.requested, c.fallback, options), 1);
        ASSERT_EQ(scene.textures.size(), 3u);
        EXPECT_EQ(pngSize(scene.textures[2].png), std::make_pair(c.side, c.side));
        const GltfPrimitive& primitive = scene.meshes.at(1).primitives.at(0);
        EXPECT_TRUE(primitive.texCoords1.empty());
        ASSERT_EQ(primitive.positions.size(), 4u);
        EXPECT_FLOAT_EQ(primitive.positions[0].z, scalpCapOffset(scalp));
        // The square's largest side is 1 and the offset is 0.004 of it. The literal guards against
        // a change of that fraction, which the line above would follow.
        EXPECT_FLOAT_EQ(primitive.positions[0].z, 0.004f);
    }
}

TEST(ScalpCapGltfScene, AScalpWithoutUvsFailsInTheBakerAndChangesNothing) {
    const ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const GltfScene before = test::texturedScene();
    GltfScene scene = before;
    // This is the baker's own message, not the "glTF:" one of scalpCapGltfMesh, so baking comes
    // before anything is added to the scene.
    test::expectInvalid([&] { scalpCapGltfScene(scene, StrandSet(), scalp, 16, 0, capOptions()); },
                        "the scalp has no UVs to bake the groom into");
    expectSameCounts(scene, before);
}

} // namespace
} // namespace velloran
