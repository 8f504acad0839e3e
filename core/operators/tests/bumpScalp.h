#pragma once

#include "mesh/ScalpMesh.h"

#include <cmath>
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

} // namespace velloran::optest
