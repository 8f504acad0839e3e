/*
 * Builds a flat grid mesh for binding tests: points row by row, two triangles per cell wound to
 * face the wanted side, and one UV per triangle corner.
 */
#include "bindingFixtures.h"

#include "mesh/ScalpMesh.h"

namespace velloran::optest {

std::shared_ptr<ScalpMesh> flatUvScalp(int n, float height, bool up) {
    std::vector<Vec3f> points;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            points.push_back({static_cast<float>(c), height, static_cast<float>(r)});
    std::vector<ScalpMesh::Triangle> triangles;
    // Rows hold n + 1 points, so with n = 2 column 1 of row 2 is point 7.
    const auto at = [&](int c, int r) { return r * (n + 1) + c; };
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // (c, r), (c + 1, r + 1), (c + 1, r) turns about +y; reversed about -y.
            if (up) {
                triangles.push_back({at(c, r), at(c + 1, r + 1), at(c + 1, r)});
                triangles.push_back({at(c, r), at(c, r + 1), at(c + 1, r + 1)});
            } else {
                triangles.push_back({at(c, r), at(c + 1, r), at(c + 1, r + 1)});
                triangles.push_back({at(c, r), at(c + 1, r + 1), at(c, r + 1)});
            }
        }
    // Corner UVs follow the order of the triangles and their corners. They are read from both
    // vectors, so this must come before those are moved into the mesh.
    std::vector<ScalpMesh::Uv> uvs;
    for (const ScalpMesh::Triangle& t : triangles)
        for (const int32_t corner : t)
            uvs.push_back({points[static_cast<std::size_t>(corner)].x / static_cast<float>(n),
                           points[static_cast<std::size_t>(corner)].z / static_cast<float>(n)});
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    mesh->setCornerUvs(std::move(uvs));
    return mesh;
}

} // namespace velloran::optest
