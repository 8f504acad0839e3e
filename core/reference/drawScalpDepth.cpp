/*
 * Projects the mesh's vertices into parallel arrays, then passes these with the triangles to the
 * depth rasterizer, so both calls must be given the same mesh.
 */
#include "reference/drawScalpDepth.h"

#include "mesh/ScalpMesh.h"
#include "reference/ReferenceCamera.h"

namespace velloran {

ProjectedVertices projectScalpVertices(const ScalpMesh& mesh, const ReferenceCamera& camera) {
    const std::size_t n = mesh.points().size();
    ProjectedVertices out{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f),
                          std::vector<float>(n, 0.0f), std::vector<uint8_t>(n, 0)};
    // A vertex that fails to project keeps its slot, marked in valid, so the triangles' indices
    // still match.
    for (std::size_t i = 0; i < n; ++i)
        out.valid[i] = camera.project(mesh.points()[i], out.x[i], out.y[i], &out.depth[i]);
    return out;
}

void drawScalpDepth(const ScalpMesh& mesh, const ProjectedVertices& vertices, int width, int height,
                    std::vector<float>& depth, std::vector<uint8_t>* cover) {
    rasterizeScalpDepth(vertices, mesh.triangles(), width, height, depth, cover, 16, 1);
}

} // namespace velloran
