#pragma once

#include "mesh/PolygonMesh.h"
#include "mesh/ScalpMesh.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace velloran::testkit {

// A flat grid of nx x ny unit squares in z = 0, each square stored as two triangles
// (a, b, c), (a, c, d) and, with `polygons`, recorded as one polygon of 2.
inline ScalpMesh quadGrid(int nx, int ny, bool polygons = true, float size = 1.0f) {
    std::vector<Vec3f> points;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            points.push_back({size * static_cast<float>(i), size * static_cast<float>(j), 0.0f});
    std::vector<ScalpMesh::Triangle> triangles;
    const auto at = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            triangles.push_back({a, b, c});
            triangles.push_back({a, c, d});
        }
    ScalpMesh mesh(std::move(points), std::move(triangles));
    if (polygons)
        mesh.setPolygons(std::vector<int32_t>(static_cast<std::size_t>(nx * ny), 2));
    return mesh;
}

// The unit cube [0, 1]^3: 8 points, 6 outward quads as 12 triangles and 6 polygons of 2.
inline ScalpMesh unitCube() {
    std::vector<Vec3f> points;
    for (int i = 0; i < 8; ++i)
        points.push_back({static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1),
                          static_cast<float>((i >> 2) & 1)});
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<ScalpMesh::Triangle> triangles;
    for (const auto& q : quads) {
        triangles.push_back({q[0], q[1], q[2]});
        triangles.push_back({q[0], q[2], q[3]});
    }
    ScalpMesh mesh(std::move(points), std::move(triangles));
    mesh.setPolygons(std::vector<int32_t>(6, 2));
    return mesh;
}

// The regular n-gon in the unit circle of z = 0 stored as a fan of n - 2 triangles from corner
// 0, recorded as one polygon when `polygon`.
inline ScalpMesh regularFan(int n, bool polygon = true) {
    std::vector<Vec3f> points;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * std::numbers::pi * k / n;
        points.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f});
    }
    std::vector<ScalpMesh::Triangle> triangles;
    for (int k = 1; k + 1 < n; ++k)
        triangles.push_back({0, k, k + 1});
    ScalpMesh mesh(std::move(points), std::move(triangles));
    if (polygon)
        mesh.setPolygons({n - 2});
    return mesh;
}

// Faces given as vertex lists.
inline PolygonMesh polygonsOf(const std::vector<std::vector<int32_t>>& faces) {
    PolygonMesh mesh;
    for (const auto& f : faces) {
        mesh.indices.insert(mesh.indices.end(), f.begin(), f.end());
        mesh.offsets.push_back(static_cast<int32_t>(mesh.indices.size()));
    }
    return mesh;
}

inline ScalpPiece scalpPiece(std::string name, int64_t firstTriangle, int64_t triangleCount,
                             int64_t firstPoint, int64_t pointCount, int32_t levelOverride = -1) {
    ScalpPiece p;
    p.name = std::move(name);
    p.firstTriangle = firstTriangle;
    p.triangleCount = triangleCount;
    p.firstPoint = firstPoint;
    p.pointCount = pointCount;
    p.levelOverride = levelOverride;
    return p;
}

// A joined cage: the piece "scalp", one quad (points 0-3, triangles 0-1), then the piece "ear",
// one triangle (points 4-6, triangle 2) that asks for level 0.
inline ScalpMesh headAndEar() {
    ScalpMesh cage({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}},
                   {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}});
    cage.setPolygons({2, 1});
    cage.setPieces({scalpPiece("scalp", 0, 2, 0, 4), scalpPiece("ear", 2, 1, 4, 3, 0)});
    return cage;
}

} // namespace velloran::testkit
