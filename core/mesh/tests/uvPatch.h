#pragma once

#include "mesh/ScalpMesh.h"

#include <cmath>
#include <vector>

namespace velloran::testkit {

// An n x n grid of quads over [0, 1]^2, two triangles each, lifted to z = bend * sin(3x) * cos(2y)
// and with each corner's UV equal to its (x, y) scaled by uvScale. 2 n^2 triangles.
inline ScalpMesh makeUvPatch(int n, float bend = 0.0f, float uvScale = 1.0f) {
    std::vector<Vec3f> points;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = static_cast<float>(i) / static_cast<float>(n);
            const float y = static_cast<float>(j) / static_cast<float>(n);
            points.push_back({x, y, bend * std::sin(3.0f * x) * std::cos(2.0f * y)});
        }
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            triangles.push_back({a, b, c});
            triangles.push_back({a, c, d});
        }
    for (const ScalpMesh::Triangle& t : triangles)
        for (int corner : t)
            uvs.push_back({points[corner].x * uvScale, points[corner].y * uvScale});
    ScalpMesh mesh(std::move(points), std::move(triangles));
    mesh.setCornerUvs(std::move(uvs));
    return mesh;
}

} // namespace velloran::testkit
