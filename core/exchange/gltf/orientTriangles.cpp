/*
 * Flips triangles whose winding disagrees with their vertex normals, working on a copy of the
 * index list.
 */
#include "exchange/gltf/orientTriangles.h"

namespace velloran {

std::vector<uint32_t> orientTriangles(std::span<const uint32_t> indices,
                                      std::span<const Vec3f> positions,
                                      std::span<const Vec3f> normals) {
    std::vector<uint32_t> oriented(indices.begin(), indices.end());
    for (std::size_t k = 0; k + 3 <= oriented.size(); k += 3) {
        const uint32_t a = oriented[k], b = oriented[k + 1], c = oriented[k + 2];
        // Left for the JSON writer's index check to refuse.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size())
            continue;
        // Only the positions bound the indices above, so normals needs at least one entry per
        // position.
        const Vec3f vertexNormals = normals[a] + normals[b] + normals[c];
        const Vec3f face = cross(positions[b] - positions[a], positions[c] - positions[a]);
        // Swapping two corners negates the face normal: (0, 1, 2) becomes (0, 2, 1).
        if (dot(vertexNormals, face) < 0.0f)
            std::swap(oriented[k + 1], oriented[k + 2]);
    }
    return oriented;
}

} // namespace velloran
