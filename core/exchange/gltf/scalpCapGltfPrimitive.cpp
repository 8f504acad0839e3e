/*
 * Turns the scalp mesh into a shell lifted off its surface. Face normals are first summed per
 * scalp point, then the corners are walked in triangle order and merged into vertices, and last
 * the triangles are wound and, if asked, given tangents. Normals belong to points rather than to
 * vertices, so the vertices on both sides of a UV seam move to the same place and the shell does
 * not open there.
 */
#include "exchange/gltf/scalpCapGltfPrimitive.h"

#include "exchange/gltf/computeTangents.h"
#include "exchange/gltf/exportSpace.h"
#include "exchange/gltf/gltfCheck.h"
#include "exchange/gltf/orientTriangles.h"

#include <map>
#include <tuple>

namespace velloran {
namespace {

using Uv = std::array<float, 2>;

// Per point the sum of its triangles' unnormalised face normals, so larger triangles weigh
// more.
std::vector<Vec3f> pointNormalSums(const ScalpMesh& scalp) {
    const std::vector<Vec3f>& points = scalp.points();
    std::vector<Vec3f> sums(points.size());
    for (const ScalpMesh::Triangle& t : scalp.triangles()) {
        const Vec3f face = cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]]);
        for (const int32_t corner : t)
            sums[corner] += face;
    }
    return sums;
}

Vec3f capNormal(const Vec3f& sum) {
    const Vec3f n = normalized(sum);
    // A usable direction has length 1 after normalizing; a zero or NaN result fails the comparison
    // and falls back to +Y.
    return length(n) > 0.5f ? n : Vec3f{0.0f, 1.0f, 0.0f};
}

} // namespace

GltfPrimitive scalpCapGltfPrimitive(const ScalpMesh& scalp, float offset,
                                    const GltfSceneOptions& options) {
    gltfCheck(!scalp.cornerUvs().empty(), "the scalp has no UVs");
    const std::vector<Vec3f>& points = scalp.points();
    const std::vector<ScalpMesh::Triangle>& triangles = scalp.triangles();
    const std::vector<Uv>& cornerUvs = scalp.cornerUvs();
    const std::vector<Vec3f> normalSums = pointNormalSums(scalp);

    GltfPrimitive p;
    std::vector<Uv> scalpUvs;
    std::vector<uint32_t> corners;
    corners.reserve(3 * triangles.size());
    std::map<std::tuple<int32_t, float, float>, uint32_t> vertexOfCorner;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (std::size_t c = 0; c < 3; ++c) {
            const int32_t point = triangles[t][c];
            const Uv& uv = cornerUvs[3 * t + c];
            // The value offered is the index the next vertex would get; for a key already present
            // it is ignored and the earlier vertex is reused.
            const auto [found, added] = vertexOfCorner.try_emplace(
                std::make_tuple(point, uv[0], uv[1]), uint32_t(p.positions.size()));
            if (added) {
                const Vec3f n = capNormal(normalSums[point]);
                p.positions.push_back(exportPoint(points[point] + n * offset, options));
                p.normals.push_back(exportNormal(n, options));
                p.texCoords0.push_back({uv[0], 1.0f - uv[1]});
                // Kept unflipped and parallel to the positions, for the tangents below.
                scalpUvs.push_back(uv);
            }
            corners.push_back(found->second);
        }
    }
    p.indices = orientTriangles(corners, p.positions, p.normals);
    // Has to follow the winding step, since it reads the final p.indices.
    if (options.withTangents)
        p.tangents = computeTangents(p.positions, p.normals, scalpUvs, p.indices);
    return p;
}

} // namespace velloran
