#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran::optest {

// The height of bumpScalp at (x, y): a bump of height 1 at the origin on flat ground.
inline float bumpHeight(float x, float y) { return std::exp(-(x * x + y * y)); }

// A 10 x 10 heightfield over [-5, 5]^2 in 80 x 80 quads, facing +z, with a bump at the origin.
inline std::shared_ptr<const ScalpMesh> bumpScalp() {
    constexpr int quads = 80;
    std::vector<Vec3f> points;
    for (int j = 0; j <= quads; ++j)
        for (int i = 0; i <= quads; ++i) {
            const float x = -5.0f + 10.0f * float(i) / quads;
            const float y = -5.0f + 10.0f * float(j) / quads;
            points.push_back({x, y, bumpHeight(x, y)});
        }
    std::vector<ScalpMesh::Triangle> triangles;
    const auto at = [](int i, int j) { return j * (quads + 1) + i; };
    for (int j = 0; j < quads; ++j)
        for (int i = 0; i < quads; ++i) {
            triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// Signed distance of p above the scalp: negative below the skin.
inline float heightAbove(const ScalpMesh& scalp, const Vec3f& p) {
    const SurfacePoint closest = scalp.closestPoint(p, 1e9f);
    const float d = length(p - closest.position);
    return dot(p - closest.position, closest.normal) < 0.0f ? -d : d;
}

// The lowest heightAbove of the strands' points, roots left out.
inline float lowestHeight(const ScalpMesh& scalp, const StrandSet& strands, uint64_t first = 0,
                          uint64_t end = ~uint64_t(0)) {
    float lowest = 1e9f;
    for (uint64_t i = first; i < std::min(end, strands.strandCount()); ++i) {
        const Vec3f* p = strands.strandPoints(i);
        for (uint64_t k = 1; k < strands.strandPointCount(i); ++k)
            lowest = std::min(lowest, heightAbove(scalp, p[k]));
    }
    return lowest;
}

} // namespace velloran::optest
