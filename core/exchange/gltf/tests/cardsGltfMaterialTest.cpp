/*
 * Pins the two glTF materials, one for the cards and one for the scalp cap. Both tests start from
 * the same shared options, so apart from the name and alpha mode that the cap test sets itself,
 * the differences in the expected values come from the material functions.
 */
#include "exchange/gltf/cardsGltfMaterial.h"

#include "exchange/gltf/cardsMaterialExtras.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(CardsGltfMaterial, CardsUseBothAtlasTexturesOnBothSides) {
    const GltfSceneOptions options = test::heroCardsOptions();
    const GltfMaterial m = cardsGltfMaterial(options, 2, 3);
    EXPECT_EQ(m.name, "hero_cards_Mat");
    EXPECT_EQ(m.baseColorFactor, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(m.baseColorTexture, 2);
    // glTF reads occlusion from red, roughness from green and metallic from blue, so one ORM
    // texture can fill both this slot and the occlusion slot.
    EXPECT_EQ(m.metallicRoughnessTexture, 3);
    EXPECT_EQ(m.occlusionTexture, 3);
    EXPECT_EQ(m.metallicFactor, 0.0f);
    EXPECT_EQ(m.roughnessFactor, 0.7f);
    EXPECT_EQ(m.occlusionStrength, 1.0f);
    EXPECT_EQ(m.alphaMode, GltfAlphaMode::Mask);
    EXPECT_EQ(m.alphaCutoff, 0.3f);
    EXPECT_TRUE(m.doubleSided);
    EXPECT_EQ(m.extras, cardsMaterialExtras(options, "cards"));
}

TEST(CardsGltfMaterial, TheCapIsSingleSidedAndBlendedUnlessOpaque) {
    // Pairs of the mode asked for and the mode the cap ends up with; only Mask turns into another.
    const std::vector<std::pair<GltfAlphaMode, GltfAlphaMode>> modes = {
        {GltfAlphaMode::Mask, GltfAlphaMode::Blend},
        {GltfAlphaMode::Blend, GltfAlphaMode::Blend},
        {GltfAlphaMode::Opaque, GltfAlphaMode::Opaque},
    };
    for (const auto& [cards, cap] : modes) {
        GltfSceneOptions options = test::heroCardsOptions();
        options.name = "hero_scalpCap";
        options.alphaMode = cards;
        const GltfMaterial m = scalpCapGltfMaterial(options, 4);
        EXPECT_EQ(m.alphaMode, cap) << int(cards);
        EXPECT_EQ(m.name, "hero_scalpCap_Mat");
        EXPECT_EQ(m.baseColorTexture, 4);
        // -1 stands for no texture: the cap brings a base colour alone.
        EXPECT_EQ(m.metallicRoughnessTexture, -1);
        EXPECT_EQ(m.occlusionTexture, -1);
        EXPECT_EQ(m.roughnessFactor, 0.7f);
        // The same options give the cards a cutoff of 0.3.
        EXPECT_EQ(m.alphaCutoff, 0.5f);
        EXPECT_FALSE(m.doubleSided);
        EXPECT_EQ(m.extras, "{\"velloran\":{\"channels\":{\"baseColor\":\"RGB: the hair's color "
                            "on the scalp (sRGB); A: how much hair covers the skin\"},"
                            "\"kind\":\"scalpCap\"}}");
    }
}

} // namespace
} // namespace velloran
