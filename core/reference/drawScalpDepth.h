#pragma once

#include "reference/rasterizeScalpDepth.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
struct ReferenceCamera;

// Every vertex of the mesh projected with the camera: pixel position, depth and whether the
// projection worked.
ProjectedVertices projectScalpVertices(const ScalpMesh& mesh, const ReferenceCamera& camera);

// Draws every triangle of the mesh into the width x height depth buffer and, when given, the
// cover buffer, in parallel bands of 16 rows.
void drawScalpDepth(const ScalpMesh& mesh, const ProjectedVertices& vertices, int width, int height,
                    std::vector<float>& depth, std::vector<uint8_t>* cover);

} // namespace velloran
