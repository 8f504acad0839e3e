#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"

#include <memory>
#include <vector>

namespace velloran::testkit {

// The square [-half, half]^2 in the xz plane at y = 0 as n x n quads, every normal +y, with
// UVs (x, z) mapped to [0, 1].
inline std::shared_ptr<const ScalpMesh> makeFlatScalp(float half, int n) {
    std::vector<Vec3f> points;
    const float step = 2.0f * half / static_cast<float>(n);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            points.push_back({-half + step * i, 0.0f, -half + step * j});
    const auto at = [n](int i, int j) { return i * (n + 1) + j; };
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
            triangles.push_back({at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
        }
    for (const auto& t : triangles)
        for (const int32_t index : t)
            uvs.push_back(
                {(points[index].x + half) / (2 * half), (points[index].z + half) / (2 * half)});
    auto scalp = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    scalp->setCornerUvs(std::move(uvs));
    return scalp;
}

// The root location of p on the scalp (its closest surface point).
inline StrandRoot rootOn(const ScalpMesh& scalp, const Vec3f& p) {
    return scalp.closestPoint(p, 1e30f).location;
}

// A spec of the given strand with every other field at its default.
inline InstanceSpec specOn(uint64_t strandId, uint64_t seed = 0) {
    InstanceSpec spec;
    spec.strandId = strandId;
    spec.seed = seed;
    return spec;
}

} // namespace velloran::testkit
