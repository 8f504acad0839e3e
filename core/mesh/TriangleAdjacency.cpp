/*
 * Builds, for a mesh, the list of triangles around each point and a sphere for each triangle. The
 * lists are stored flat and filled by counting, summing and placing. Sphere arithmetic runs in
 * double and is narrowed to float only at the end.
 */
#include "mesh/TriangleAdjacency.h"

#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

struct Vec3d {
    double x, y, z;
};

Vec3d toDouble(const Vec3f& v) { return {v.x, v.y, v.z}; }
Vec3d sub(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double len(const Vec3d& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

TriangleSphere sphereOf(const Vec3d& a, const Vec3d& b, const Vec3d& c) {
    const Vec3d g{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0};
    const double k = std::max({len(sub(a, g)), len(sub(b, g)), len(sub(c, g))});
    const double longest = std::max({len(sub(b, a)), len(sub(c, b)), len(sub(a, c))});
    double s = 0.0;
    for (const double x : {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z})
        s = std::max(s, std::fabs(x));
    const Vec3d ca = sub(c, a);
    const Vec3d ba = sub(b, a);
    const Vec3d n{ca.y * ba.z - ca.z * ba.y, ca.z * ba.x - ca.x * ba.z, ca.x * ba.y - ca.y * ba.x};
    const double x = n.x * n.x + n.y * n.y + n.z * n.z;

    TriangleSphere sphere;
    sphere.centre = {static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.z)};
    // Widened by the rounding of float coordinates so that the sphere always holds the triangle.
    sphere.boundRadius = static_cast<float>((k * 1.02 + s * 0x1p-19) * 1.000001 + 1e-30);
    // Negative means no cull radius; it stays so for degenerate, very thin or non-finite
    // triangles.
    sphere.cullRadiusSquared = -1.0f;
    if (x > 0.0 && k > 0.0 && std::isfinite(x) && std::isfinite(s)) {
        // x is the squared length of the cross product. For corners (0,0,0), (3,0,0), (0,3,0), k
        // is about 2.24, x is 81 and u about 25.6, which stores roughly 657.
        const double q = 0.02 * k * x / (longest * longest * longest * 0x1p-14);
        const double u = std::sqrt(q) - k;
        // Tested before squaring, which would turn a negative u into a positive radius.
        if (u > 0.0)
            sphere.cullRadiusSquared = static_cast<float>(u * u * 0.999);
    }
    return sphere;
}

} // namespace

TriangleAdjacency buildTriangleAdjacency(const ScalpMesh& mesh) {
    const auto& points = mesh.points();
    const auto& triangles = mesh.triangles();
    TriangleAdjacency adjacency;
    adjacency.vertexOffsets.assign(points.size() + 1, 0);
    // Counts go one slot ahead so that the running sum turns them into starts in place: triangles
    // {0,1,2} and {0,2,3} give {0,2,3,5,6}.
    for (const auto& tri : triangles)
        for (const int32_t v : tri)
            ++adjacency.vertexOffsets[static_cast<size_t>(v) + 1];
    for (size_t v = 0; v < points.size(); ++v)
        adjacency.vertexOffsets[v + 1] += adjacency.vertexOffsets[v];

    adjacency.vertexTriangles.resize(static_cast<size_t>(adjacency.vertexOffsets.back()));
    // A moving copy of the starts, so vertexOffsets itself stays intact while triangles are placed
    // in ascending order.
    std::vector<int32_t> next(adjacency.vertexOffsets.begin(), adjacency.vertexOffsets.end() - 1);
    adjacency.triangleSpheres.resize(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        const auto& tri = triangles[t];
        for (const int32_t v : tri)
            adjacency.vertexTriangles[static_cast<size_t>(next[static_cast<size_t>(v)]++)] =
                static_cast<int32_t>(t);
        TriangleSphere sphere = sphereOf(toDouble(points[static_cast<size_t>(tri[0])]),
                                         toDouble(points[static_cast<size_t>(tri[1])]),
                                         toDouble(points[static_cast<size_t>(tri[2])]));
        sphere.corners = tri;
        adjacency.triangleSpheres[t] = sphere;
    }
    return adjacency;
}

} // namespace velloran
