/*
 * Fills in the two materials of a hair export from the same options, one for the cards and one for
 * the scalp cap. Texture indices are stored as given; the JSON writer later checks them against
 * the scene's textures.
 */
#include "exchange/gltf/cardsGltfMaterial.h"

#include "exchange/gltf/cardsMaterialExtras.h"

namespace velloran {

GltfMaterial cardsGltfMaterial(const GltfSceneOptions& options, int32_t baseColorTexture,
                               int32_t ormTexture) {
    GltfMaterial material;
    material.name = options.name + "_Mat";
    material.baseColorTexture = baseColorTexture;
    material.metallicRoughnessTexture = ormTexture;
    // One texture serves both slots: glTF reads occlusion from red, roughness from green and
    // metallic from blue. Green and blue hold 1, so the two factors apply unchanged.
    material.occlusionTexture = ormTexture;
    material.metallicFactor = 0.0f;
    material.roughnessFactor = options.roughness;
    material.occlusionStrength = 1.0f;
    material.alphaMode = options.alphaMode;
    material.alphaCutoff = options.alphaCutoff;
    material.doubleSided = true;
    material.extras = cardsMaterialExtras(options, "cards");
    return material;
}

GltfMaterial scalpCapGltfMaterial(const GltfSceneOptions& options, int32_t baseColorTexture) {
    GltfMaterial material;
    material.name = options.name + "_Mat";
    material.baseColorTexture = baseColorTexture;
    material.metallicFactor = 0.0f;
    material.roughnessFactor = options.roughness;
    material.occlusionStrength = 1.0f;
    // Coverage fades the cap into the skin under it, so only an opaque export stays opaque.
    material.alphaMode =
        options.alphaMode == GltfAlphaMode::Opaque ? GltfAlphaMode::Opaque : GltfAlphaMode::Blend;
    // Has no effect on the written file: the mode above is Opaque or Blend, and a cutoff is
    // written in Mask mode only.
    material.alphaCutoff = 0.5f;
    material.doubleSided = false;
    material.extras = "{\"velloran\":{\"channels\":{\"baseColor\":\"RGB: the hair's color on the "
                      "scalp (sRGB); A: how much hair covers the skin\"},\"kind\":\"scalpCap\"}}";
    return material;
}

} // namespace velloran
