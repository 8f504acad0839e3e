#pragma once

#include "cards/CardMapBytes.h"
#include "exchange/gltf/GltfScene.h"
#include "exchange/gltf/GltfSceneOptions.h"
#include "strands/CardMesh.h"

#include <cstdint>

namespace velloran {

// Adds the baked cards to the scene as one mesh named options.name: first the textures
// options.name + "_BaseColor" (the Color map, coverage in alpha) and "_ORM" (ambient occlusion in
// red), then their material, then the mesh of cardsGltfPrimitive. Returns the mesh's index.
// Throws through gltfCheck "the cards are not laid out", "the cards are not baked", the tangents'
// errors and "the baked maps do not match their size", or the PNG encoder's errors; the scene is
// unchanged after a failure.
int32_t cardsGltfScene(GltfScene& scene, const CardMesh& mesh, const CardMapBytes& maps,
                       const GltfSceneOptions& options);

} // namespace velloran
