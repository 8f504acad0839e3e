#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

// Closed meshes with outward normals and random points near them for the collision tests.
namespace velloran::collisiontest {

// A UV sphere of the given radius with `segments` around and `stacks` from pole to pole:
// 2 * segments * (stacks - 1) triangles.
inline std::shared_ptr<const ScalpMesh> makeSphere(float radius, int segments, int stacks,
                                                   Vec3f centre = {}) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    const double pi = 3.14159265358979323846;
    points.push_back(centre + Vec3f{0.0f, 0.0f, radius});
    for (int i = 1; i < stacks; ++i) {
        const double theta = pi * i / stacks;
        for (int j = 0; j < segments; ++j) {
            const double phi = 2.0 * pi * j / segments;
            points.push_back(centre +
                             Vec3f{static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                                   static_cast<float>(radius * std::sin(theta) * std::sin(phi)),
                                   static_cast<float>(radius * std::cos(theta))});
        }
    }
    points.push_back(centre + Vec3f{0.0f, 0.0f, -radius});
    const auto ring = [&](int i, int j) { return 1 + (i - 1) * segments + (j % segments); };
    const int south = static_cast<int>(points.size()) - 1;
    for (int j = 0; j < segments; ++j) {
        triangles.push_back({0, ring(1, j), ring(1, j + 1)});
        for (int i = 1; i + 1 < stacks; ++i) {
            triangles.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
            triangles.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
        }
        triangles.push_back({ring(stacks - 1, j), south, ring(stacks - 1, j + 1)});
    }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// The closed box [-half, half]^3, every face an n x n grid of quads with welded edges, so that
// vertex normals away from the edges are the face normals.
inline std::shared_ptr<const ScalpMesh> makeBox(float half, int n) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    std::map<std::tuple<int, int, int>, int32_t> welded;
    const auto vertex = [&](int a, int b, int c) {
        const auto key = std::make_tuple(a, b, c);
        const auto it = welded.find(key);
        if (it != welded.end())
            return it->second;
        const float s = 2.0f * half / static_cast<float>(n);
        points.push_back({-half + s * a, -half + s * b, -half + s * c});
        return welded[key] = static_cast<int32_t>(points.size()) - 1;
    };
    // Each face: the fixed axis, its side, and the two axes along it in the order that makes
    // (b - a) x (c - a) point outwards.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const auto at = [&](int di, int dj) {
                        int c[3];
                        c[axis] = side * n;
                        c[u] = i + di;
                        c[v] = j + dj;
                        return vertex(c[0], c[1], c[2]);
                    };
                    if (side == 1) {
                        triangles.push_back({at(0, 0), at(1, 0), at(1, 1)});
                        triangles.push_back({at(0, 0), at(1, 1), at(0, 1)});
                    } else {
                        triangles.push_back({at(0, 0), at(1, 1), at(1, 0)});
                        triangles.push_back({at(0, 0), at(0, 1), at(1, 1)});
                    }
                }
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// A strip of 2 * (count - 1) triangles along x at z = 0: vertices (i, 0, 0) and (i, 1, 0).
inline std::shared_ptr<ScalpMesh> makeStrip(int count, float spacing = 1.0f) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int i = 0; i < count; ++i) {
        points.push_back({spacing * i, 0.0f, 0.0f});
        points.push_back({spacing * i, spacing, 0.0f});
    }
    for (int i = 0; i + 1 < count; ++i) {
        triangles.push_back({2 * i, 2 * i + 2, 2 * i + 3});
        triangles.push_back({2 * i, 2 * i + 3, 2 * i + 1});
    }
    return std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
}

// Uniform numbers in [0, 1) from a hash of (seed, index): reproducible at any thread count.
inline float unitRandom(uint64_t seed, uint64_t index) {
    return static_cast<float>(hashCombine(seed, index) >> 40) * 0x1p-24f;
}

// A direction uniformly distributed on the unit sphere.
inline Vec3f randomDirection(uint64_t seed, uint64_t index) {
    const float z = 2.0f * unitRandom(seed, 2 * index) - 1.0f;
    const float phi = 6.2831853f * unitRandom(seed, 2 * index + 1);
    const float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

// Points whose exact closest surface point lies within `spread` of them, on either side: taken
// from random surface points of the mesh, offset along the normal.
inline std::vector<Vec3f> pointsNearSurface(const ScalpMesh& mesh, size_t count, float spread,
                                            uint64_t seed) {
    std::vector<Vec3f> result;
    result.reserve(count);
    const auto& triangles = mesh.triangles();
    for (size_t i = 0; i < count; ++i) {
        const auto t = static_cast<int32_t>(unitRandom(seed, 4 * i) * triangles.size());
        float u = unitRandom(seed, 4 * i + 1);
        float v = unitRandom(seed, 4 * i + 2);
        if (u + v > 1.0f) {
            u = 1.0f - u;
            v = 1.0f - v;
        }
        const StrandRoot at{t, u, v};
        const float offset = (2.0f * unitRandom(seed, 4 * i + 3) - 1.0f) * spread;
        result.push_back(mesh.positionAt(at) + mesh.normalAt(at) * offset);
    }
    return result;
}

} // namespace velloran::collisiontest
