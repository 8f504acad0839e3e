#include "mesh/ScalpMesh.h"
#include "mesh/triangleQueries.h"

#include "mesh/tests/bumpySphere.h"
#include "mesh/tests/flatGrid.h"
#include "mesh/tests/infinity.h"
#include "mesh/tests/testRays.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::inf;
using testkit::makeBumpySphere;
using testkit::makeGrid;
using testkit::nearestByBruteForce;
using testkit::raysOfEveryKind;
using testkit::TestRandom;
using testkit::TestRay;

// Rays from outside aimed at vertices and edge midpoints, and rays leaving the surface just
// above a vertex as occlusion rays do, some along the surface.
std::vector<TestRay> raysForHitsWithin(const ScalpMesh& mesh, std::size_t count, uint64_t seed) {
    TestRandom random(seed);
    const auto& points = mesh.points();
    const auto& triangles = mesh.triangles();
    std::vector<TestRay> rays;
    for (std::size_t i = 0; rays.size() < count; ++i) {
        const auto& tri = triangles[i * 7919 % triangles.size()];
        const Vec3f& a = points[tri[0]];
        const Vec3f& b = points[tri[1]];
        const Vec3f random3{random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)};
        switch (i % 3) {
        case 0: {
            const Vec3f origin = random3 * 3.0f;
            rays.push_back({origin, (a - origin) * random.between(0.5f, 2.0f)});
            break;
        }
        case 1: {
            const Vec3f origin = random3 * 3.0f;
            rays.push_back({origin, ((a + b) * 0.5f - origin) * random.between(0.5f, 2.0f)});
            break;
        }
        default:
            rays.push_back({a + normalized(a) * 1e-3f, random3});
        }
    }
    return rays;
}

// Limits around the nearest hit: beyond it, exactly on it (not below it, so no hit), the next
// float past it, before it, and the degenerate ones.
constexpr std::size_t limitsAwayFromTheHit = 5;
std::vector<float> limitsAround(float nearest) {
    std::vector<float> limits{inf, 10.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    if (nearest < inf)
        for (const float l : {nearest, std::nextafter(nearest, inf), nearest * 0.5f})
            limits.push_back(l);
    return limits;
}

// Whether the hit intersectRay reports lies within its own triangle's box grown by the query
// margin, not a rounding artefact of a nearly grazing triangle.
bool clearHit(const ScalpMesh& mesh, const TestRay& ray, const SurfacePoint& hit, float t) {
    const auto& tri = mesh.triangles()[hit.location.face];
    const auto& p = mesh.points();
    return withinTriangleBox(ray.origin + ray.direction * t, p[tri[0]], p[tri[1]], p[tri[2]],
                             queryMargin(mesh.maxAbsCoordinate(), ray.origin));
}

// Every ray with limits around its nearest hit, answered first (so that a refitted mesh has
// built no fresh tree for intersectRay yet), then compared with intersectRay's nearest hit and
// with every triangle tested. Where the nearest hit is a rounding artefact of a grazing
// triangle, outside its own box, only the limits away from it are compared: between it and the
// next clear hit the walk need not reach the artefact's box.
void expectSameAsNearestHits(const ScalpMesh& mesh, const std::vector<TestRay>& rays) {
    std::vector<std::vector<bool>> answers;
    for (const TestRay& ray : rays) {
        answers.emplace_back();
        for (const float limit : limitsAround(nearestByBruteForce(mesh, ray)))
            answers.back().push_back(mesh.rayHitsWithin(ray.origin, ray.direction, limit));
    }
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const TestRay& ray = rays[i];
        const float nearest = nearestByBruteForce(mesh, ray);
        SurfacePoint hit;
        float t = -1.0f;
        const bool found = mesh.intersectRay(ray.origin, ray.direction, &hit, &t);
        const bool clear = !found || clearHit(mesh, ray, hit, t);
        const std::vector<float> limits = limitsAround(nearest);
        for (std::size_t k = 0; k < (clear ? limits.size() : limitsAwayFromTheHit); ++k) {
            SCOPED_TRACE("ray " + std::to_string(i) + ", limit " + std::to_string(limits[k]));
            ASSERT_EQ(answers[i][k], found && t < limits[k]);
            ASSERT_EQ(answers[i][k], nearest < limits[k]);
        }
    }
}

TEST(ScalpRayHitsWithin, AgreesWithTheNearestHitOnBuiltAndRefittedTrees) {
    const ScalpMesh mesh = makeBumpySphere(60, 80);
    expectSameAsNearestHits(mesh, raysForHitsWithin(mesh, 1500, 3));

    // A turned frame on the first mesh's tree, its boxes refitted.
    const float c = std::cos(0.4f), s = std::sin(0.4f);
    std::vector<Vec3f> turned;
    for (const Vec3f& p : mesh.points())
        turned.push_back({c * p.x - s * p.y, s * p.x + c * p.y, p.z * 1.1f});
    const ScalpMesh frame = mesh.withPoints(std::move(turned));
    ASSERT_TRUE(frame.usesRefitTree());
    expectSameAsNearestHits(frame, raysForHitsWithin(frame, 1500, 4));
}

TEST(ScalpRayHitsWithin, RaysThroughVerticesEdgesAndRimsOfTheBoxes) {
    // Rays through the grid's vertices and edges lie on the faces of the tree's boxes, and the
    // single triangle is a tree of one leaf.
    const ScalpMesh grid = makeGrid(24);
    const ScalpMesh single({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    std::vector<TestRay> rays;
    for (const Vec3f& through :
         {Vec3f{7, 9, 0}, Vec3f{0, 12, 0}, Vec3f{24, 24, 0}, Vec3f{3.5f, 4.5f, 0},
          Vec3f{11.5f, 2, 0}, Vec3f{5, 20.25f, 0}, Vec3f{0, 0, 0}, Vec3f{0.5f, 0.5f, 0}})
        for (const Vec3f& direction :
             {Vec3f{0, 0, -1}, Vec3f{0.3f, -0.2f, -1}, Vec3f{0, 0, 1}, Vec3f{-0.5f, 0, -2}})
            rays.push_back({through - direction * 3.0f, direction});
    // Along the grid's plane: parallel to every triangle, so no hit.
    rays.push_back({{-1, 5, 0}, {1, 0, 0}});
    expectSameAsNearestHits(grid, rays);
    expectSameAsNearestHits(single, rays);
}

// The same answers from trees built and refitted at 1, 2 and 8 threads, with the queries run in
// parallel and first on each mesh, for rays of every kind.
TEST(ScalpRayHitsWithin, EveryKindOfRayAtAnyThreadCount) {
    testkit::forRayMeshesAtThreadCounts(
        [](const std::string& what, const ScalpMesh& mesh, bool refitted) {
            SCOPED_TRACE(what);
            const std::vector<TestRay> rays = raysOfEveryKind(mesh, 600, 5);
            std::vector<char> answers(rays.size());
            parallelFor(0, rays.size(), [&](std::size_t i) {
                answers[i] = mesh.rayHitsWithin(rays[i].origin, rays[i].direction, inf);
            });
            ASSERT_EQ(mesh.usesRefitTree(), refitted);
            for (std::size_t i = 0; i < rays.size(); ++i)
                ASSERT_EQ(answers[i] != 0, nearestByBruteForce(mesh, rays[i]) < inf) << "ray " << i;
            expectSameAsNearestHits(mesh, rays);
        });
}

TEST(ScalpRayHitsWithin, NothingToHit) {
    const ScalpMesh empty;
    EXPECT_FALSE(empty.rayHitsWithin({0, 0, 1}, {0, 0, -1}, inf));
    const ScalpMesh single({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    EXPECT_FALSE(single.rayHitsWithin({0.2f, 0.2f, 1}, {0, 0, 0}, inf));
    EXPECT_TRUE(single.rayHitsWithin({0.2f, 0.2f, 1}, {0, 0, -1}, inf));
    EXPECT_FALSE(single.rayHitsWithin({0.2f, 0.2f, 1}, {0, 0, 1}, inf));
}

} // namespace
} // namespace velloran
