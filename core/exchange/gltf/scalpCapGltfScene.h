#pragma once

#include "cards/ScalpBake.h"
#include "exchange/gltf/GltfScene.h"
#include "exchange/gltf/GltfSceneOptions.h"
#include "mesh/ScalpMesh.h"

#include <cstdint>

namespace velloran {

class StrandSet;

// Bakes the groom over the scalp's UVs at scalpTextureSize(requestedSize, fallbackSize) and adds
// the cap through scalpCapGltfMesh, offset by scalpCapOffset and without card UVs. Returns the
// mesh's index. A scalp without UVs fails in the baker first.
int32_t scalpCapGltfScene(GltfScene& scene, const StrandSet& strands, const ScalpMesh& scalp,
                          int32_t requestedSize, int32_t fallbackSize,
                          const GltfSceneOptions& options);

// Adds the cap of an already baked texture: the texture options.name + "_BaseColor" (the bake's
// colour, coverage in alpha), its scalpCapGltfMaterial and the mesh of scalpCapGltfPrimitive.
// Returns the mesh's index. Throws through gltfCheck "the scalp has no UVs", "the scalp is not
// baked", the tangents' errors and "the baked maps do not match their size"; the scene is
// unchanged after a failure.
int32_t scalpCapGltfMesh(GltfScene& scene, const ScalpMesh& scalp, const ScalpBake& bake,
                         float offset, const GltfSceneOptions& options);

} // namespace velloran
