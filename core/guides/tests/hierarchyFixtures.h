#pragma once

#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace velloran::testkit {

// Two triangles for each of the n x n squares of a grid of (n + 1)² points, row by row.
inline std::vector<ScalpMesh::Triangle> gridTriangles(int n) {
    std::vector<ScalpMesh::Triangle> triangles;
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return triangles;
}

// A grid over [-size, size]² with heights z = height(x, y), n x n squares.
template <class Height>
ScalpMesh gridScalp(int n, float size, const Height& height) {
    std::vector<Vec3f> points;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = size * (-1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n));
            const float y = size * (-1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(n));
            points.push_back({x, y, height(x, y)});
        }
    return ScalpMesh(std::move(points), gridTriangles(n));
}

// A dome z = 0.3 (1 - x² - y²) over [-1, 1]² cut into n x n squares of two triangles each.
inline ScalpMesh curvedScalp(int n = 8, float lift = 0.0f) {
    return gridScalp(n, 1.0f,
                     [lift](float x, float y) { return 0.3f * (1.0f - x * x - y * y) + lift * x; });
}

// The plane z = 0 over [-size, size]².
inline ScalpMesh flatScalp(float size, int n = 8) {
    return gridScalp(n, size, [](float, float) { return 0.0f; });
}

// The plane z = 0 over [-5, 5]² as two triangles, normal +z.
inline ScalpMesh twoTriangleFloor() {
    return ScalpMesh({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

// A curved polyline of `count` points leaving (x, y, z) upwards and bending towards +x.
inline std::vector<Vec3f> curvedStrand(float x, float y, float z, std::size_t count,
                                       float length = 0.6f) {
    std::vector<Vec3f> points;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        points.push_back({x + 0.3f * length * t * t, y + 0.05f * length * t, z + length * t});
    }
    return points;
}

inline GuideGroup& addTestGroup(GuideHierarchy& h, uint32_t id, const std::string& name,
                                uint32_t parent = 0) {
    h.invalidateHash();
    GuideGroup& g = h.groups.emplace_back();
    g.id = id;
    g.name = name;
    g.parent = parent;
    h.nextGroupId = std::max(h.nextGroupId, id + 1);
    return g;
}

// Appends a guide and re-indexes; the reference stays valid until the next guide is added.
inline HierarchyGuide& addTestGuide(GuideHierarchy& h, uint64_t id, uint32_t group,
                                    std::vector<Vec3f> points, uint64_t parent = 0) {
    HierarchyGuide& g = h.guides.emplace_back();
    g.id = id;
    g.group = group;
    g.parent = parent;
    g.points = std::move(points);
    h.rebuildIndex();
    return h.guides.back();
}

// A following child of the parent guide, offset across the parent's tube by (x, y).
inline HierarchyGuide& addTestChild(GuideHierarchy& h, uint64_t id, uint32_t group, uint64_t parent,
                                    float x, float y) {
    HierarchyGuide& child = addTestGuide(h, id, group, {}, parent);
    child.offsets = {{x, y, 0.0f}, {x * 1.5f, y * 1.5f, 0.0f}};
    return child;
}

inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool sameBits(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3f)) == 0);
}

} // namespace velloran::testkit
