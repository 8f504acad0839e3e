#pragma once

#include "exchange/gltf/GltfScene.h"
#include "exchange/gltf/GltfSceneOptions.h"

#include <cstdint>

namespace velloran {

// The cards' double-sided material, options.name + "_Mat": the base-colour texture, the ORM
// texture for both metallic-roughness and occlusion, the options' roughness, alpha mode and
// cutoff, and cardsMaterialExtras of the kind "cards".
GltfMaterial cardsGltfMaterial(const GltfSceneOptions& options, int32_t baseColorTexture,
                               int32_t ormTexture);

// The scalp cap's single-sided material, options.name + "_Mat": the base-colour texture, the
// options' roughness, Blend unless the options are Opaque, and extras of the kind "scalpCap".
GltfMaterial scalpCapGltfMaterial(const GltfSceneOptions& options, int32_t baseColorTexture);

} // namespace velloran
