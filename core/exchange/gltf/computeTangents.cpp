/*
 * Derives per-vertex tangents from the UV layout. Each triangle adds its u and v directions to its
 * three corners; a second pass makes each sum orthogonal to the normal and unit length, and takes
 * the sign from the summed v direction.
 */
#include "exchange/gltf/computeTangents.h"

#include "exchange/gltf/gltfCheck.h"

#include <cmath>

namespace velloran {
namespace {

// A direction in the surface where no UV direction reached the vertex.
Vec3f fallbackTangent(const Vec3f& n) {
    // Crossing with an axis far from n keeps the result well away from zero length: for a unit n
    // it is at least about 0.43 here and 0.9 below.
    if (std::abs(n.x) < 0.9f)
        return {0.0f, -n.z, n.y}; // (1, 0, 0) x n
    return {n.z, 0.0f, -n.x};     // (0, 1, 0) x n
}

} // namespace

std::vector<std::array<float, 4>> computeTangents(std::span<const Vec3f> positions,
                                                  std::span<const Vec3f> normals,
                                                  std::span<const std::array<float, 2>> uvs,
                                                  std::span<const uint32_t> indices) {
    const std::size_t n = positions.size();
    gltfCheck(normals.size() == n && uvs.size() == n,
              "tangents need a normal and a UV per position");
    std::vector<Vec3f> tangentSums(n);
    std::vector<Vec3f> bitangentSums(n);
    for (std::size_t k = 0; k + 3 <= indices.size(); k += 3) {
        const uint32_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
        gltfCheck(a < n && b < n && c < n, "an index is out of range");
        const Vec3f e1 = positions[b] - positions[a];
        const Vec3f e2 = positions[c] - positions[a];
        const float s1 = uvs[b][0] - uvs[a][0], t1 = uvs[b][1] - uvs[a][1];
        const float s2 = uvs[c][0] - uvs[a][0], t2 = uvs[c][1] - uvs[a][1];
        const float det = s1 * t2 - s2 * t1;
        // Triangles with no area in UV space have no u direction and would divide by about zero;
        // they add nothing.
        if (std::abs(det) < 1e-20f)
            continue;
        const float r = 1.0f / det;
        // Solves e1 = s1 * T + t1 * B and e2 = s2 * T + t2 * B for T and B. With UVs (0, 0), (1,
        // 0) and (0, 1), det is 1, T is e1 and B is e2. Swapping two corners changes neither, so
        // winding does not matter.
        const Vec3f sdir = (e1 * t2 - e2 * t1) * r;
        const Vec3f tdir = (e2 * s1 - e1 * s2) * r;
        for (const uint32_t v : {a, b, c}) {
            tangentSums[v] += sdir;
            bitangentSums[v] += tdir;
        }
    }

    std::vector<std::array<float, 4>> tangents(n);
    for (std::size_t v = 0; v < n; ++v) {
        const Vec3f& normal = normals[v];
        Vec3f t = tangentSums[v] - normal * dot(normal, tangentSums[v]);
        // Reached when no triangle contributed, when contributions cancelled out, or when their
        // sum runs along the normal.
        if (length(t) < 1e-12f)
            t = fallbackTangent(normal);
        t = normalized(t);
        // A vertex without any bitangent has a dot product of 0 and gets +1.
        const float w = dot(cross(normal, t), bitangentSums[v]) < 0.0f ? -1.0f : 1.0f;
        tangents[v] = {t.x, t.y, t.z, w};
    }
    return tangents;
}

} // namespace velloran
