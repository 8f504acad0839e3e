#pragma once

#include "exchange/gltf/GltfScene.h"
#include "exchange/gltf/GltfSceneOptions.h"
#include "strands/CardMesh.h"

namespace velloran {

// True when the cards have quads and one normal, u and v per position.
bool cardsLaidOut(const CardMesh& mesh);

// All cards as one triangle primitive without a material: vertex i of the mesh is vertex i of
// the primitive, in glTF's frame (exportPoint, exportNormal); TEXCOORD_0 is (u, 1 - v); each quad
// gives two triangles oriented by their normals; TANGENT and TEXCOORD_1 (0 to 1 across each card
// and along it) as the options ask; _TINT when there is one tint per position. Throws through
// gltfCheck "the cards are not laid out", or computeTangents' errors.
GltfPrimitive cardsGltfPrimitive(const CardMesh& mesh, const GltfSceneOptions& options);

} // namespace velloran
