/*
 * Copies one card's vertices from the mesh arrays into the same slots of the display arrays,
 * adding a tangent and packing tint and iridescence into the colour. Vertices lie row by row, so a
 * neighbour along the card is one column count away. A fast loop serves fully covered cards; a
 * checked loop serves the rest.
 */
#include "display/fillCardDisplayVertices.h"

#include "display/DisplayGeometry.h"
#include "display/detail/putVec.h"
#include "strands/CardMesh.h"

#include <algorithm>

namespace velloran {

void fillCardDisplayVertices(const CardMesh& mesh, std::size_t vertexCount, DisplayGeometry& target,
                             bool withUvs, std::size_t card) {
    const CardMesh::Card& c = mesh.cards[card];
    const int32_t rows = c.rows;
    if (rows <= 0)
        return;
    const std::size_t columns = static_cast<std::size_t>(std::max(c.widthSegments, 1)) + 1;
    const std::size_t first = c.firstVertex;
    const auto vertexAt = [&](int32_t row, std::size_t column) {
        return first + static_cast<std::size_t>(row) * columns + column;
    };
    // before and after must be valid mesh vertices; checking them is left to the two loops below,
    // so that put itself has no branches for it.
    const auto put = [&](std::size_t b, std::size_t before, std::size_t after, const Vec3f& tint,
                         float side) __attribute__((always_inline)) {
        const Vec3f tangent = normalized(mesh.positions[after] - mesh.positions[before]);
        detail::putVec(target.positions.data() + 3 * b, mesh.positions[b]);
        detail::putVec(target.normals.data() + 3 * b, mesh.normals[b]);
        detail::putVec(target.tangents.data() + 3 * b, tangent);
        if (withUvs) {
            target.texCoords[2 * b] = mesh.texU[b];
            target.texCoords[2 * b + 1] = mesh.texV[b];
        }
        float* color = target.colors.data() + 4 * b;
        color[0] = 0.5f * tint.x;
        color[1] = 0.5f * tint.y;
        color[2] = 0.5f * tint.z;
        color[3] = 1.0f + side;
    };
    // A card whose every vertex has a tint and an iridescence (the usual one) skips the checks.
    const std::size_t end = vertexAt(rows - 1, columns - 1) + 1;
    // The card's last vertex has its highest index, so testing end covers them all: first 10 with
    // 3 rows of 3 columns gives end 19.
    if (end <= vertexCount && end <= mesh.tints.size() && end <= mesh.vertexIridescence.size()) {
        for (int32_t i = 0; i < rows; ++i) {
            const std::size_t row = vertexAt(i, 0);
            const std::size_t before = vertexAt(std::max(i - 1, 0), 0);
            const std::size_t after = vertexAt(std::min(i + 1, rows - 1), 0);
            for (std::size_t j = 0; j < columns; ++j)
                put(row + j, before + j, after + j, mesh.tints[row + j],
                    mesh.vertexIridescence[row + j]);
        }
        return;
    }
    for (int32_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < columns; ++j) {
            const std::size_t b = vertexAt(i, j);
            if (b >= vertexCount)
                continue;
            std::size_t after = vertexAt(std::min(i + 1, rows - 1), j);
            // The row after has the higher index and may fall outside; the vertex then stands in
            // for it. The row before is never past b, which has passed the check, so it needs
            // none.
            if (after >= vertexCount)
                after = b;
            const std::size_t before = vertexAt(std::max(i - 1, 0), j);
            put(b, before, after, b < mesh.tints.size() ? mesh.tints[b] : Vec3f{1.0f, 1.0f, 1.0f},
                b < mesh.vertexIridescence.size() ? mesh.vertexIridescence[b] : 0.0f);
        }
    }
}

} // namespace velloran
