#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <cmath>
#include <memory>
#include <vector>

// Scalps and strands the carry tests move: a flat grid turned rigidly about the z axis, where
// every carried point has an exact answer.
namespace velloran::carrytest {

// A grid of n x n unit quads in the z = 0 plane, two triangles per quad (2 n^2 triangles).
inline std::shared_ptr<const ScalpMesh> gridScalp(int n) {
    std::vector<Vec3f> points;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            points.push_back({static_cast<float>(x), static_cast<float>(y), 0.0f});
    std::vector<ScalpMesh::Triangle> triangles;
    const auto at = [n](int x, int y) { return static_cast<int32_t>(y * (n + 1) + x); };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            triangles.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// p turned by `degrees` about the z axis and then shifted.
inline Vec3f turnAboutZ(const Vec3f& p, double degrees, const Vec3f& shift = {}) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return Vec3f{static_cast<float>(c * p.x - s * p.y), static_cast<float>(s * p.x + c * p.y),
                 p.z} +
           shift;
}

// The shift the carry tests give turnedScalp: along every axis, so that a lost shift shows.
inline const Vec3f kTurnedScalpShift{2.0f, -1.0f, 0.5f};

// The same scalp with every point turned (and shifted).
inline std::shared_ptr<const ScalpMesh> turnedScalp(const ScalpMesh& scalp, double degrees,
                                                    const Vec3f& shift = {}) {
    std::vector<Vec3f> points = scalp.points();
    for (Vec3f& p : points)
        p = turnAboutZ(p, degrees, shift);
    return std::make_shared<const ScalpMesh>(scalp.withPoints(std::move(points)));
}

// One strand per root, `points` points rising from the root's position on the scalp with a
// sideways lean, id 100 + index.
inline std::shared_ptr<StrandSet> strandsAt(const ScalpMesh& scalp,
                                            const std::vector<StrandRoot>& roots, int points = 4) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const Vec3f base =
            scalp.isValidRoot(roots[i]) ? scalp.positionAt(roots[i]) : Vec3f{0.5f, 0.25f, 0.0f};
        std::vector<Vec3f> shape;
        for (int k = 0; k < points; ++k)
            shape.push_back(base + Vec3f{0.1f * static_cast<float>(k),
                                         0.05f * static_cast<float>(k * k),
                                         0.3f * static_cast<float>(k)});
        strands->addStrand(100 + i, shape, {}, roots[i]);
    }
    return strands;
}

} // namespace velloran::carrytest
