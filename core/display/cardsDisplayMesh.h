#pragma once

#include "display/DisplayGeometry.h"

namespace velloran {

struct CardMesh;

// The cards as one textured lit surface: every mesh vertex (positions, normals and tangents
// 0, texCoords 0, colours 0.5 where no card writes) filled by fillCardDisplayVertices, 64
// cards per task; each quad (q0, q1, q2, q3) gives the triangles (q0, q1, q2) and (q0, q2, q3).
// texCoords stay 0 unless withUvs.
DisplayGeometry cardsDisplayMesh(const CardMesh& mesh, bool withUvs);

} // namespace velloran
