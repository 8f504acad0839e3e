/*
 * Appends baked cards to a scene as two textures, a material and a mesh that refer to each other
 * by index. All work that can be refused is done on local values first, and the scene is touched
 * only at the end.
 */
#include "exchange/gltf/cardsGltfScene.h"

#include "exchange/gltf/cardsGltfMaterial.h"
#include "exchange/gltf/cardsGltfPrimitive.h"
#include "exchange/gltf/gltfCheck.h"
#include "exchange/gltf/ormTexels.h"
#include "exchange/gltf/packRgba.h"
#include "images/compressedPng.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace velloran {

int32_t cardsGltfScene(GltfScene& scene, const CardMesh& mesh, const CardMapBytes& maps,
                       const GltfSceneOptions& options) {
    // cardsGltfPrimitive repeats this check; made here, it reports a missing layout before missing
    // maps.
    gltfCheck(cardsLaidOut(mesh), "the cards are not laid out");
    gltfCheck(maps.size > 0, "the cards are not baked");
    GltfPrimitive primitive = cardsGltfPrimitive(mesh, options);
    // No map of a side past int32 fits in memory, so the clamp only turns it into a mismatch.
    const auto size =
        int32_t(std::min<uint32_t>(maps.size, uint32_t(std::numeric_limits<int32_t>::max())));
    const std::vector<uint8_t> baseColor = packRgba(size, maps.color, maps.coverage);
    const std::vector<uint8_t> orm = ormTexels(maps.ao);
    // The results come in request order: 0 is the base colour, 1 the ORM image.
    std::vector<std::vector<uint8_t>> pngs =
        encodePngs({{size, size, 4, &baseColor}, {size, size, 3, &orm}});

    // Every check has passed: only now does the scene change.
    const auto baseColorTexture = int32_t(scene.textures.size());
    scene.textures.push_back({options.name + "_BaseColor", std::move(pngs[0])});
    scene.textures.push_back({options.name + "_ORM", std::move(pngs[1])});
    // The size before the push is the new material's index. In a scene that already has 2 textures
    // and 1 material, the textures become 2 and 3 and the material 1.
    primitive.material = int32_t(scene.materials.size());
    scene.materials.push_back(cardsGltfMaterial(options, baseColorTexture, baseColorTexture + 1));
    GltfMesh& added = scene.meshes.emplace_back();
    added.name = options.name;
    added.primitives.push_back(std::move(primitive));
    return int32_t(scene.meshes.size()) - 1;
}

} // namespace velloran
