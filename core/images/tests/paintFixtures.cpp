/*
 * Builds the small meshes that the projection tests measure against. The grid-shaped builders lay
 * out points row by row with one UV per point, let addCells index them into triangles, and have
 * cornerUvs spread the point UVs over the triangle corners for setCornerUvs. Tests pick vertices
 * by index, so the point order must stay as it is. uvSpanQuads writes its corner UVs directly
 * instead.
 */
#include "paintFixtures.h"

#include <vector>

namespace velloran::testkit {

namespace {

// Triangles of an (nx + 1) x (ny + 1) point lattice starting at `first`, row-major.
void addCells(std::vector<ScalpMesh::Triangle>& triangles, int first, int nx, int ny) {
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // The corners run a, b, c, d around the cell, and a row has nx + 1 points. With nx = 2
            // and first = 0, the cell i = 1, j = 1 has a = 4, b = 5, c = 8 and d = 7.
            const int a = first + j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
            triangles.push_back({a, b, c});
            triangles.push_back({a, c, d});
        }
}

// Yields three UVs per triangle in triangle order. The indices are not range-checked, so pointUvs
// needs an entry for each point used.
std::vector<ScalpMesh::Uv> cornerUvs(const std::vector<ScalpMesh::Triangle>& triangles,
                                     const std::vector<ScalpMesh::Uv>& pointUvs) {
    std::vector<ScalpMesh::Uv> uvs;
    for (const auto& t : triangles)
        for (const int32_t p : t)
            uvs.push_back(pointUvs[static_cast<std::size_t>(p)]);
    return uvs;
}

} // namespace

std::shared_ptr<ScalpMesh> gridScalp(int nx, int ny,
                                     const std::function<ScalpMesh::Uv(const Vec3f&)>& uvOf) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Uv> pointUvs;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            // nx and ny must be at least 1: a zero would divide 0 by 0 and put NaN in the points.
            const Vec3f p{static_cast<float>(i) / static_cast<float>(nx),
                          static_cast<float>(j) / static_cast<float>(ny), 0.0f};
            points.push_back(p);
            pointUvs.push_back(uvOf ? uvOf(p) : ScalpMesh::Uv{p.x, p.y});
        }
    std::vector<ScalpMesh::Triangle> triangles;
    addCells(triangles, 0, nx, ny);
    // Only the points are moved, as cornerUvs still reads the triangles afterwards.
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), triangles);
    mesh->setCornerUvs(cornerUvs(triangles, pointUvs));
    return mesh;
}

std::shared_ptr<ScalpMesh> twoIslandScalp(int cellsPerHalf) {
    const int n = cellsPerHalf;
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Uv> pointUvs;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int half = 0; half < 2; ++half) {
        // The second half starts after the first one's points, so the halves share no index: with
        // n = 4 a half has 5 x 9 = 45 points and the right one starts at 45.
        const int first = static_cast<int>(points.size());
        for (int j = 0; j <= 2 * n; ++j)
            for (int i = 0; i <= n; ++i) {
                const float x = 0.5f * static_cast<float>(half) +
                                0.5f * static_cast<float>(i) / static_cast<float>(n);
                const float y = static_cast<float>(j) / static_cast<float>(2 * n);
                points.push_back({x, y, 0.0f});
                pointUvs.push_back({half == 0 ? x + 0.5f : x - 0.5f, y});
            }
        addCells(triangles, first, n, 2 * n);
    }
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), triangles);
    mesh->setCornerUvs(cornerUvs(triangles, pointUvs));
    return mesh;
}

std::shared_ptr<ScalpMesh> foldedStrip(float gap) {
    // Path positions s along the unfolded strip: ten cells per sheet and one up the wall.
    std::vector<float> path;
    for (int i = 0; i <= 10; ++i)
        path.push_back(0.1f * static_cast<float>(i));
    // The jump from s = 1 to s = 1 + gap leaves one cell between the sheets, the wall.
    for (int i = 0; i <= 10; ++i)
        path.push_back(1.0f + gap + 0.1f * static_cast<float>(i));
    const float total = path.back();
    const int nx = static_cast<int>(path.size()) - 1, ny = 4;
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Uv> pointUvs;
    for (int j = 0; j <= ny; ++j)
        for (const float s : path) {
            const float y = static_cast<float>(j) / static_cast<float>(ny);
            // For gap = 0.1, s = 1.1 lands at x = 1 and s = 2.1 at x = 0, both at z = 0.1.
            points.push_back(s <= 1.0f ? Vec3f{s, y, 0.0f} : Vec3f{2.0f + gap - s, y, gap});
            pointUvs.push_back({s / total, y});
        }
    std::vector<ScalpMesh::Triangle> triangles;
    addCells(triangles, 0, nx, ny);
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), triangles);
    mesh->setCornerUvs(cornerUvs(triangles, pointUvs));
    return mesh;
}

ScalpMesh uvSpanQuads(const std::vector<std::array<float, 2>>& spans) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    for (const auto& [u0, u1] : spans) {
        const int a = static_cast<int>(points.size());
        points.insert(points.end(), {{u0, 0, 0}, {u1, 0, 0}, {u1, 1, 0}, {u0, 1, 0}});
        triangles.push_back({a, a + 1, a + 2});
        triangles.push_back({a, a + 2, a + 3});
        // Six corners in the order of the two triangles above: a, a + 1, a + 2, then a, a + 2, a +
        // 3.
        uvs.insert(uvs.end(), {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 0}, {u1, 1}, {u0, 1}});
    }
    ScalpMesh mesh(std::move(points), triangles);
    mesh.setCornerUvs(uvs);
    return mesh;
}

} // namespace velloran::testkit
