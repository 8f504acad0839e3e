/*
 * Copies a ScaleMesh into flat display arrays: they are sized once, a parallel loop then fills the
 * vertex attributes by vertex number, and the indices are copied as a block.
 */
#include "display/scaleMeshGeometry.h"

#include "display/detail/putVec.h"
#include "display/detail/sizeSideBySide.h"
#include "mesh/ScaleMesh.h"
#include "strands/parallelCopy.h"
#include "strands/parallelFor.h"

namespace velloran {

namespace {

constexpr std::size_t scaleVerticesPerTask = 4096;

} // namespace

DisplayGeometry scaleMeshGeometry(const ScaleMesh& mesh) {
    DisplayGeometry g;
    g.triangles = true;
    const std::size_t m = mesh.positions.size();
    detail::sizeSideBySide({{&g.positions, nullptr, 3 * m},
                            {&g.normals, nullptr, 3 * m},
                            {&g.tangents, nullptr, 3 * m},
                            {&g.colors, nullptr, 4 * m},
                            {&g.texCoords, nullptr, 2 * m},
                            {nullptr, &g.indices, mesh.indices.size()}});
    // Every array already has its final size and vertex v writes only its own slots, so the tasks
    // need no lock. The loop runs over the positions, so normals, tangents, colors and uvs must
    // hold at least as many entries.
    parallelFor(
        0, m,
        [&](std::size_t v) {
            detail::putVec(g.positions.data() + 3 * v, mesh.positions[v]);
            detail::putVec(g.normals.data() + 3 * v, mesh.normals[v]);
            detail::putVec(g.tangents.data() + 3 * v, mesh.tangents[v]);
            float* color = g.colors.data() + 4 * v;
            detail::putVec(color, mesh.colors[v]);
            color[3] = 1.0f;
            // A uv of (0.2, 0.7) is stored as 0.7, 0.2.
            g.texCoords[2 * v] = mesh.uvs[v][1];
            g.texCoords[2 * v + 1] = mesh.uvs[v][0];
        },
        scaleVerticesPerTask);
    parallelCopy(g.indices.data(), mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t));
    return g;
}

} // namespace velloran
