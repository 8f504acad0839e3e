#pragma once

#include "mesh/ScalpMesh.h"
#include "mesh/tests/bumpySphere.h"
#include "mesh/tests/flatGrid.h"
#include "mesh/triangleQueries.h"
#include "strands/parallelFor.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace velloran::testkit {

struct TestRay {
    Vec3f origin, direction;
};

// The nearest t >= 0 at which the ray meets a triangle, every triangle tested; +inf for none.
inline float nearestByBruteForce(const ScalpMesh& mesh, const TestRay& ray) {
    float nearest = std::numeric_limits<float>::infinity();
    for (const auto& tri : mesh.triangles()) {
        const RayTriangleHit h =
            intersectRayTriangle(ray.origin, ray.direction, mesh.points()[tri[0]],
                                 mesh.points()[tri[1]], mesh.points()[tri[2]]);
        if (h.t >= 0.0f && h.t < nearest)
            nearest = h.t;
    }
    return nearest;
}

// Rays of every kind a walk must answer alike: from all around at vertices, edge midpoints and
// face points, along each axis through vertices (rays on the faces of the tree's boxes), leaving
// the surface just above a vertex as occlusion rays do, and degenerate ones: zero directions,
// NaN and infinite origins and directions.
inline std::vector<TestRay> raysOfEveryKind(const ScalpMesh& mesh, std::size_t count,
                                            uint64_t seed) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    TestRandom random(seed);
    const auto& points = mesh.points();
    const auto& triangles = mesh.triangles();
    const Vec3f axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<TestRay> rays{{{0, 0, 0}, {0, 0, 0}},   {{nan, 0, 0}, {0, 0, 1}},
                              {{0, 0, 0}, {0, nan, 1}}, {{inf, 0, 0}, {-1, 0, 0}},
                              {{0, 0, 0}, {inf, 1, 0}}, {{0, 0, 0}, {1e-20f, 0, 0}}};
    for (std::size_t i = 0; rays.size() < count; ++i) {
        const auto& tri = triangles[i * 7919 % triangles.size()];
        const Vec3f& a = points[tri[0]];
        const Vec3f& b = points[tri[1]];
        const Vec3f& c = points[tri[2]];
        const Vec3f origin =
            Vec3f{random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)} * 3.0f;
        const float u = random.next(), v = random.next() * (1 - u);
        switch (i % 5) {
        case 0:
            rays.push_back({origin, (a - origin) * random.between(0.5f, 2.0f)});
            break;
        case 1:
            rays.push_back({origin, ((a + b) * 0.5f - origin) * random.between(0.5f, 2.0f)});
            break;
        case 2:
            rays.push_back({origin, a * (1 - u - v) + b * u + c * v - origin});
            break;
        case 3: {
            const Vec3f& axis = axes[i / 5 % 6];
            rays.push_back({a - axis * 4.0f, axis});
            break;
        }
        default:
            rays.push_back({a + normalized(a) * 1e-3f, origin});
        }
    }
    return rays;
}

// Calls check(mesh) for meshes built at 1, 2 and 8 threads: a bumpy sphere, a turned frame that
// refits its tree, a grid whose vertex and edge rays lie on the faces of its boxes, and a single
// triangle, a tree of one leaf. The thread count is back to its default afterwards.
template <class Check>
void forRayMeshesAtThreadCounts(const Check& check) {
    for (const std::size_t threads : {1, 2, 8}) {
        setThreadCount(threads);
        const ScalpMesh sphere = makeBumpySphere(60, 80);
        (void)sphere.bvh(); // so that the frame refits its tree
        std::vector<Vec3f> turned;
        for (const Vec3f& p : sphere.points())
            turned.push_back({0.8f * p.x - 0.6f * p.y, 0.6f * p.x + 0.8f * p.y, p.z * 1.1f});
        const ScalpMesh frame = sphere.withPoints(std::move(turned));
        const ScalpMesh grid = makeGrid(24);
        const ScalpMesh single({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        const std::pair<const char*, const ScalpMesh*> meshes[] = {
            {"sphere", &sphere}, {"refitted frame", &frame}, {"grid", &grid}, {"single", &single}};
        for (const auto& [name, mesh] : meshes)
            check(std::string(name) + " at " + std::to_string(threads) + " threads", *mesh,
                  mesh == &frame);
    }
    setThreadCount(0);
}

} // namespace velloran::testkit
