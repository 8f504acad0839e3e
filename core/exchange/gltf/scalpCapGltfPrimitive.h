#pragma once

#include "exchange/gltf/GltfScene.h"
#include "exchange/gltf/GltfSceneOptions.h"
#include "mesh/ScalpMesh.h"

namespace velloran {

// The scalp cap as one triangle primitive without a material: corners that share a scalp point
// and exactly its UV share a vertex (a UV seam splits a point), vertices in the order their
// corners are first met; each pushed `offset` (scalp units) along its area-weighted point
// normal ((0, 1, 0) where it has none) and exported to glTF's frame; TEXCOORD_0 is (u, 1 - v);
// triangles oriented by their normals; TANGENT when the options ask. Throws through gltfCheck
// "the scalp has no UVs", or computeTangents' errors.
GltfPrimitive scalpCapGltfPrimitive(const ScalpMesh& scalp, float offset,
                                    const GltfSceneOptions& options);

} // namespace velloran
