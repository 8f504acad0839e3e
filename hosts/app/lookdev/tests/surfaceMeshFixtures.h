/*
 * Builds small triangle meshes for tests and hands them out as shared, immutable ScalpMesh
 * objects. Each function first lists its points in a fixed order, then makes triangles through a
 * local `at` that turns grid coordinates into indices of that order, so the point loops and `at`
 * must change together. Corners run counter-clockwise seen from the side the surface faces, and
 * neighbouring triangles share vertices.
 */
#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/Vec3f.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace velloran::app::surfacetest {

// A flat grid of n x n quads over [0, size]^2 at height z, facing +z.
inline std::shared_ptr<const ScalpMesh> flatGrid(int n, float size, float z = 0.0f) {
    // n must be at least 1, since it divides the coordinates. For n = 2 there are 9 points and 8
    // triangles.
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.push_back({size * static_cast<float>(i) / static_cast<float>(n),
                              size * static_cast<float>(j) / static_cast<float>(n), z});
    // Rows hold n + 1 points, so with n = 2, at(1, 1) is 1 * 3 + 1 = 4, the middle point.
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// A closed sphere with one vertex per pole and `longitudes` per ring, facing outwards.
inline std::shared_ptr<const ScalpMesh> weldedSphere(float radius, int longitudes, int latitudes) {
    // Takes at least 2 latitudes, or there is no ring for the caps to meet. The total is 2 +
    // (latitudes - 1) * longitudes points.
    std::vector<Vec3f> points{{0, 0, radius}};
    for (int k = 1; k < latitudes; ++k)
        for (int j = 0; j < longitudes; ++j) {
            const double theta = std::numbers::pi * k / latitudes;
            const double phi = 2.0 * std::numbers::pi * j / longitudes;
            points.push_back({static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                              static_cast<float>(radius * std::sin(theta) * std::sin(phi)),
                              static_cast<float>(radius * std::cos(theta))});
        }
    points.push_back({0, 0, -radius});
    const int south = static_cast<int>(points.size()) - 1;
    // Index 0 is the north pole, hence the 1. The modulo closes the seam: with 8 longitudes, at(1,
    // 8) is 1 again, the ring's first vertex.
    const auto at = [longitudes](int k, int j) {
        return 1 + (k - 1) * longitudes + j % longitudes;
    };
    std::vector<ScalpMesh::Triangle> triangles;
    for (int j = 0; j < longitudes; ++j) {
        triangles.push_back({0, at(1, j), at(1, j + 1)});
        // The ring corners are swapped compared with the north cap, so that this cap faces
        // outwards too.
        triangles.push_back({south, at(latitudes - 1, j + 1), at(latitudes - 1, j)});
    }
    // Joins each ring to the next one south; with 2 latitudes it does nothing, as both caps share
    // the only ring.
    for (int k = 1; k + 1 < latitudes; ++k)
        for (int j = 0; j < longitudes; ++j) {
            triangles.push_back({at(k, j), at(k + 1, j), at(k + 1, j + 1)});
            triangles.push_back({at(k, j), at(k + 1, j + 1), at(k, j + 1)});
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

} // namespace velloran::app::surfacetest
