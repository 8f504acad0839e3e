#pragma once

#include "mesh/ScalpMesh.h"

#include <vector>

namespace velloran::testkit {

// A flat grid of n x n unit cells at z = 0, two triangles per cell, so rays through its
// vertices meet six triangles and rays through its edges two, all at the same t.
inline ScalpMesh makeGrid(int n) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.push_back({static_cast<float>(i), static_cast<float>(j), 0});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            triangles.push_back({a, a + 1, a + n + 2});
            triangles.push_back({a, a + n + 2, a + n + 1});
        }
    return ScalpMesh(std::move(points), std::move(triangles));
}

} // namespace velloran::testkit
