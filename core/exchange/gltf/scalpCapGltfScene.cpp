/*
 * Adds a textured scalp cap to a scene, either from strands, which are baked here first, or from a
 * finished bake. The first function only prepares the bake, the offset and the options and hands
 * them to the second. That one builds the primitive and the PNG in locals, then appends texture,
 * material and mesh, linked by their indices.
 */
#include "exchange/gltf/scalpCapGltfScene.h"

#include "cards/bakeScalpTexture.h"
#include "exchange/gltf/cardsGltfMaterial.h"
#include "exchange/gltf/gltfCheck.h"
#include "exchange/gltf/packRgba.h"
#include "exchange/gltf/scalpCapGltfPrimitive.h"
#include "exchange/gltf/scalpCapSizes.h"
#include "images/compressedPng.h"

#include <utility>

namespace velloran {

int32_t scalpCapGltfScene(GltfScene& scene, const StrandSet& strands, const ScalpMesh& scalp,
                          int32_t requestedSize, int32_t fallbackSize,
                          const GltfSceneOptions& options) {
    ScalpBakeSettings settings;
    settings.size = scalpTextureSize(requestedSize, fallbackSize);
    const ScalpBake bake = bakeScalpTexture(strands, scalp, settings);
    GltfSceneOptions capOptions = options;
    capOptions.withCardUvs = false;
    return scalpCapGltfMesh(scene, scalp, bake, scalpCapOffset(scalp), capOptions);
}

int32_t scalpCapGltfMesh(GltfScene& scene, const ScalpMesh& scalp, const ScalpBake& bake,
                         float offset, const GltfSceneOptions& options) {
    gltfCheck(!scalp.cornerUvs().empty(), "the scalp has no UVs");
    gltfCheck(bake.size > 0, "the scalp is not baked");
    GltfPrimitive primitive = scalpCapGltfPrimitive(scalp, offset, options);
    // packRgba compares the colour and alpha lengths with bake.size, so a mismatched bake stops
    // here, before the scene is touched.
    std::vector<uint8_t> png =
        compressedPng(bake.size, bake.size, 4, packRgba(bake.size, bake.color, bake.alpha));

    // Every check has passed: only now does the scene change.
    const auto baseColorTexture = int32_t(scene.textures.size());
    scene.textures.push_back({options.name + "_BaseColor", std::move(png)});
    // The size before the push is the index the new material gets: 2 in a scene that holds two.
    primitive.material = int32_t(scene.materials.size());
    scene.materials.push_back(scalpCapGltfMaterial(options, baseColorTexture));
    GltfMesh& added = scene.meshes.emplace_back();
    added.name = options.name;
    added.primitives.push_back(std::move(primitive));
    return int32_t(scene.meshes.size()) - 1;
}

} // namespace velloran
