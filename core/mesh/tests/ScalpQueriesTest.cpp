#include "mesh/ScalpBvh.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/RegionSearch.h"
#include "mesh/detail/packedWalk.h"
#include "mesh/detail/rayWalk.h"
#include "mesh/triangleQueries.h"

#include "mesh/tests/bumpySphere.h"
#include "mesh/tests/flatGrid.h"
#include "mesh/tests/infinity.h"
#include "mesh/tests/testRays.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace velloran {
namespace {

using testkit::makeBumpySphere;
using testkit::TestRandom;

using testkit::inf;
using testkit::makeGrid;

bool sameBits(const SurfacePoint& a, const SurfacePoint& b) {
    return a.location == b.location && a.position == b.position && a.normal == b.normal;
}

std::string describe(const SurfacePoint& s) {
    return "face " + std::to_string(s.location.face) + " (" + std::to_string(s.location.u) + ", " +
           std::to_string(s.location.v) + ") at (" + std::to_string(s.position.x) + ", " +
           std::to_string(s.position.y) + ", " + std::to_string(s.position.z) + ")";
}

// A unit square of two triangles at z = 0 sharing the diagonal (0,0)-(1,1).
ScalpMesh makeSquare() {
    ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    mesh.setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    mesh.setColorSet("tint", std::vector<ScalpMesh::Color>(6, {0.5f, 0.25f, 1, 1}));
    return mesh;
}

// Query points around a mesh: on it, near it, far away, at its vertices, and above the midpoints
// of its edges (equidistant from the two triangles that share the edge).
std::vector<Vec3f> queryPoints(const ScalpMesh& mesh, std::size_t count, uint64_t seed) {
    TestRandom random(seed);
    std::vector<Vec3f> queries;
    const auto& points = mesh.points();
    const auto& triangles = mesh.triangles();
    for (std::size_t i = 0; queries.size() < count; ++i) {
        const auto& tri = triangles[i * 7919 % triangles.size()];
        const Vec3f& a = points[tri[0]];
        const Vec3f& b = points[tri[1]];
        switch (i % 5) {
        case 0:
            queries.push_back(a);
            break;
        case 1:
            queries.push_back((a + b) * 0.5f * random.between(0.9f, 1.2f));
            break;
        case 2:
            queries.push_back(
                {random.between(-4, 4), random.between(-4, 4), random.between(-4, 4)});
            break;
        default:
            queries.push_back(a * random.between(0.97f, 1.03f) +
                              Vec3f{random.between(-0.01f, 0.01f), 0, 0});
        }
    }
    return queries;
}

// Ray origins outside the mesh aimed at vertices, edge midpoints and random points.
std::vector<std::pair<Vec3f, Vec3f>> queryRays(const ScalpMesh& mesh, std::size_t count,
                                               uint64_t seed) {
    TestRandom random(seed);
    std::vector<std::pair<Vec3f, Vec3f>> rays;
    const auto& points = mesh.points();
    const auto& triangles = mesh.triangles();
    for (std::size_t i = 0; rays.size() < count; ++i) {
        const auto& tri = triangles[i * 104729 % triangles.size()];
        const Vec3f& a = points[tri[0]];
        const Vec3f& b = points[tri[1]];
        const Vec3f origin{random.between(-3, 3), random.between(-3, 3), random.between(-3, 3)};
        const Vec3f target = i % 3 == 0   ? a
                             : i % 3 == 1 ? (a + b) * 0.5f
                                          : Vec3f{random.between(-1, 1), random.between(-1, 1),
                                                  random.between(-1, 1)};
        rays.push_back({origin, (target - origin) * random.between(0.5f, 2.0f)});
    }
    return rays;
}

// The frame of an animated scalp: a rigid turn about z plus a little noise.
std::vector<Vec3f> turnedWithNoise(const std::vector<Vec3f>& points, uint64_t seed) {
    TestRandom random(seed);
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    std::vector<Vec3f> moved;
    for (const Vec3f& p : points)
        moved.push_back(Vec3f{c * p.x - s * p.y, s * p.x + c * p.y, p.z} +
                        Vec3f{random.between(-2e-3f, 2e-3f), random.between(-2e-3f, 2e-3f),
                              random.between(-2e-3f, 2e-3f)});
    return moved;
}

TEST(ScalpQueries, ClosestPointMatchesBruteForce) {
    const ScalpMesh mesh = makeBumpySphere(100, 100);
    ASSERT_EQ(mesh.triangles().size(), 20000u);
    for (const Vec3f& p : queryPoints(mesh, 10000, 7)) {
        float distance = -1;
        const SurfacePoint tree = mesh.closestPoint(p, inf, &distance);
        const SurfacePoint brute = mesh.closestPointBruteForce(p);
        ASSERT_GE(tree.location.face, 0);
        // The distance is the same; the location may differ only on a tie, when another
        // surface point lies at exactly that distance.
        const float bruteDistance = length(brute.position - p);
        ASSERT_EQ(distance, bruteDistance) << describe(tree) << " vs " << describe(brute);
        if (tree.location == brute.location)
            ASSERT_EQ(tree.position, brute.position);
        else
            ASSERT_EQ(length(tree.position - p), bruteDistance)
                << describe(tree) << " vs " << describe(brute);
        ASSERT_EQ(tree.normal, mesh.normalAt(tree.location));
    }
}

TEST(ScalpQueries, RayHitsMatchBruteForce) {
    const ScalpMesh mesh = makeBumpySphere(60, 80);
    for (const auto& [origin, direction] : queryRays(mesh, 3000, 41)) {
        float nearest = inf;
        for (const auto& tri : mesh.triangles()) {
            const RayTriangleHit h =
                intersectRayTriangle(origin, direction, mesh.points()[tri[0]],
                                     mesh.points()[tri[1]], mesh.points()[tri[2]]);
            if (h.t >= 0.0f && h.t < nearest)
                nearest = h.t;
        }
        SurfacePoint hit;
        float t = -1;
        ASSERT_EQ(mesh.intersectRay(origin, direction, &hit, &t), nearest < inf);
        if (nearest == inf)
            continue;
        // The nearest t exactly, also for rays through vertices and edges on the faces of the
        // tree's boxes; on a tie any triangle that has it.
        ASSERT_EQ(t, nearest);
        const auto& tri = mesh.triangles()[hit.location.face];
        const RayTriangleHit own = intersectRayTriangle(
            origin, direction, mesh.points()[tri[0]], mesh.points()[tri[1]], mesh.points()[tri[2]]);
        ASSERT_EQ(own.t, t);
        ASSERT_EQ(hit.location, (StrandRoot{hit.location.face, own.u, own.v}));
        ASSERT_EQ(hit.position, mesh.positionAt(hit.location));
    }
}

// The hit by the rule itself, every triangle tested: leaves in the tree's fixed order (the
// second child before the first), triangles in leaf order, a later one winning only when
// strictly nearer.
SurfacePoint hitInLeafOrder(const ScalpMesh& mesh, const Vec3f& origin, const Vec3f& direction,
                            float& t) {
    const ScalpMesh::BvhTree& tree = *mesh.freshBvh().tree;
    std::vector<uint32_t> stack{0};
    t = FLT_MAX;
    int32_t best = -1;
    RayTriangleHit bestHit;
    while (!stack.empty()) {
        const auto node = tree.nodes[stack.back()];
        stack.pop_back();
        if (node.count == 0) {
            stack.push_back(node.first);
            stack.push_back(node.first + 1);
            continue;
        }
        for (uint32_t k = node.first; k < node.first + node.count; ++k) {
            const auto& tri = mesh.triangles()[tree.triangleOrder[k]];
            const RayTriangleHit h =
                intersectRayTriangle(origin, direction, mesh.points()[tri[0]],
                                     mesh.points()[tri[1]], mesh.points()[tri[2]]);
            if (h.t >= 0.0f && h.t < t) {
                t = h.t;
                best = static_cast<int32_t>(tree.triangleOrder[k]);
                bestHit = h;
            }
        }
    }
    SurfacePoint s;
    if (best >= 0)
        s.location = {best, bestHit.u, bestHit.v};
    return s;
}

TEST(ScalpQueries, RaysThroughSharedEdgesAndVerticesFollowTheTieRule) {
    const ScalpMesh grid = makeGrid(40);
    (void)grid.bvh();
    // The same grid as a refitted frame, whose answers near edges go to its fresh tree.
    const ScalpMesh frame = grid.withPoints(grid.points());
    ASSERT_TRUE(frame.usesRefitTree());
    struct Case {
        const char* what;
        Vec3f through; // a point of the grid the ray passes through
        Vec3f direction;
    };
    const Case cases[] = {
        {"straight down through a vertex", {17, 23, 0}, {0, 0, -1}},
        {"slanted through a vertex", {5, 31, 0}, {0.3f, -0.2f, -1}},
        {"through a vertex on the rim", {0, 12, 0}, {0.1f, 0, -2}},
        {"through a cell's diagonal", {8.5f, 9.5f, 0}, {0, 0, -1}},
        {"through a horizontal edge", {21.5f, 4, 0}, {0.25f, 0.5f, -1}},
        {"through a vertical edge", {33, 18.25f, 0}, {-0.5f, 0, -1}},
        {"from below through a vertex", {26, 26, 0}, {0, 0, 1}},
        {"inside a cell", {11.3f, 2.6f, 0}, {0, 0, -1}},
    };
    for (const ScalpMesh* mesh : {&grid, &frame}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mesh == &frame ? ", refitted" : ""));
            const Vec3f origin = c.through - c.direction * 4.0f;
            float expectedT = 0;
            const SurfacePoint expected = hitInLeafOrder(*mesh, origin, c.direction, expectedT);
            ASSERT_GE(expected.location.face, 0);
            SurfacePoint hit;
            float t = -1;
            ASSERT_TRUE(mesh->intersectRay(origin, c.direction, &hit, &t));
            EXPECT_EQ(hit.location, expected.location)
                << describe(hit) << " vs " << describe(expected);
            EXPECT_EQ(t, expectedT);
        }
    }
}

// Every kind of ray answered from trees built and refitted at 1, 2 and 8 threads, the queries
// run in parallel and first on each mesh: the same hit as the rule itself to the bit.
TEST(ScalpQueries, EveryKindOfRayFollowsTheTieRuleAtAnyThreadCount) {
    testkit::forRayMeshesAtThreadCounts(
        [](const std::string& what, const ScalpMesh& mesh, bool refitted) {
            SCOPED_TRACE(what);
            const std::vector<testkit::TestRay> rays = testkit::raysOfEveryKind(mesh, 1500, 9);
            std::vector<SurfacePoint> hits(rays.size());
            std::vector<float> ts(rays.size(), -1.0f);
            std::vector<char> found(rays.size());
            parallelFor(0, rays.size(), [&](std::size_t i) {
                found[i] = mesh.intersectRay(rays[i].origin, rays[i].direction, &hits[i], &ts[i]);
            });
            ASSERT_EQ(mesh.usesRefitTree(), refitted);
            for (std::size_t i = 0; i < rays.size(); ++i) {
                SCOPED_TRACE("ray " + std::to_string(i));
                float expectedT = 0;
                const SurfacePoint expected =
                    hitInLeafOrder(mesh, rays[i].origin, rays[i].direction, expectedT);
                ASSERT_EQ(found[i] != 0, expected.location.face >= 0);
                if (!found[i])
                    continue;
                ASSERT_EQ(hits[i].location, expected.location)
                    << describe(hits[i]) << " vs " << describe(expected);
                ASSERT_EQ(std::bit_cast<uint32_t>(ts[i]), std::bit_cast<uint32_t>(expectedT));
                ASSERT_EQ(hits[i].position, mesh.positionAt(expected.location));
                ASSERT_EQ(hits[i].normal, mesh.normalAt(expected.location));
            }
        });
    const ScalpMesh empty;
    EXPECT_FALSE(empty.intersectRay({0, 0, 1}, {0, 0, -1}));
}

// The closest point by the rule itself, over the tree's node records and boxes: nearer child
// first (the first on equal distances), a node or triangle at or beyond the limit set aside, a
// later triangle winning only when strictly nearer; the distance is √limit when something was
// found, else √(the nearest thing set aside).
SurfacePoint closestByTheRule(const ScalpMesh& mesh, const Vec3f& p, float maxDistance,
                              float& distance) {
    const ScalpMesh::FittedBvh& fitted = mesh.freshBvh();
    const ScalpMesh::BvhTree& tree = *fitted.tree;
    const float magnitude = std::fabs(maxDistance);
    float limit = magnitude < 1.8446743e19f ? magnitude * magnitude : FLT_MAX;
    float setAside = inf;
    int32_t best = -1;
    TriangleWeights bestWeights;
    std::vector<std::pair<uint32_t, float>> stack{{0, boxDistanceSquared(fitted.bounds[0], p)}};
    while (!stack.empty()) {
        const auto [index, d] = stack.back();
        stack.pop_back();
        if (d >= limit) {
            setAside = std::min(setAside, d);
            continue;
        }
        const auto& node = tree.nodes[index];
        if (node.count == 0) {
            const float d0 = boxDistanceSquared(fitted.bounds[node.first], p);
            const float d1 = boxDistanceSquared(fitted.bounds[node.first + 1], p);
            if (d1 < d0) {
                stack.push_back({node.first, d0});
                stack.push_back({node.first + 1, d1});
            } else {
                stack.push_back({node.first + 1, d1});
                stack.push_back({node.first, d0});
            }
            continue;
        }
        for (uint32_t k = node.first; k < node.first + node.count; ++k) {
            const uint32_t t = tree.triangleOrder[k];
            const auto& tri = mesh.triangles()[t];
            const Vec3f& a = mesh.points()[tri[0]];
            const Vec3f& b = mesh.points()[tri[1]];
            const Vec3f& c = mesh.points()[tri[2]];
            const TriangleWeights w = closestPointOnTriangle(p, a, b, c);
            const float squared = lengthSquared(blendCorners(a, b, c, w.u, w.v) - p);
            if (squared < limit) {
                best = static_cast<int32_t>(t);
                bestWeights = w;
                limit = squared;
            } else {
                setAside = std::min(setAside, squared);
            }
        }
    }
    SurfacePoint s;
    distance = std::sqrt(best >= 0 ? limit : setAside);
    if (best >= 0) {
        s.location = {best, bestWeights.u, bestWeights.v};
        s.position = mesh.positionAt(s.location);
        s.normal = mesh.normalAt(s.location);
    }
    return s;
}

// The corners of four random triangles in [-1, 1]³, some degenerate by the round: two corners
// together, the three on a line, or all three at one point.
std::vector<Vec3f> fourTrianglesOfEveryShape(TestRandom& random, int round) {
    const auto point = [&] {
        return Vec3f{random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)};
    };
    std::vector<Vec3f> corners;
    for (int t = 0; t < 4; ++t) {
        const Vec3f a = point();
        Vec3f b = point();
        Vec3f c = point();
        if ((round + t) % 11 == 0)
            b = a;
        if ((round + t) % 13 == 0)
            c = a + (b - a) * 0.5f;
        if ((round + t) % 17 == 0)
            b = c = a;
        corners.insert(corners.end(), {a, b, c});
    }
    return corners;
}

// A ray's test of four triangles at once, from gathered corners and from packed lanes, must give
// each triangle's one-at-a-time hit bit for bit, and say whether the hit lies in the triangle's
// box grown by the margin as withinTriangleBox does: triangles of every shape (degenerate ones
// included) against rays through their corners, edges and faces, some grazing them, with no
// margin (so that rounding puts hits on a box's faces on either side) and with a small one.
TEST(ScalpQueries, FourRayHitsAtOnceKeepTheBitsOfOne) {
    TestRandom random(67);
    const auto point = [&](float r) {
        return Vec3f{random.between(-r, r), random.between(-r, r), random.between(-r, r)};
    };
    int inside = 0, outside = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::vector<Vec3f> corners = fourTrianglesOfEveryShape(random, round);
        const Vec3f* chosen = &corners[3 * static_cast<std::size_t>(round % 4)];
        const float u = random.next(), v = random.next() * (1 - u);
        const Vec3f targets[] = {chosen[round % 3], (chosen[0] + chosen[1]) * 0.5f,
                                 blendCorners(chosen[0], chosen[1], chosen[2], u, v)};
        const Vec3f target = targets[round / 4 % 3];
        // Every fifth ray nearly in the chosen triangle's plane.
        const Vec3f along = round % 5 == 0 ? (chosen[1] - chosen[0]) + point(1e-3f) : point(1.0f);
        const Vec3f origin = target - along * 2.0f;
        const Vec3f direction = along * random.between(0.5f, 2.0f);
        const uint32_t n = 1 + static_cast<uint32_t>(round / 3 % 4);
        detail::TriangleLanes lanes;
        for (uint32_t i = 0; i < 4; ++i) {
            const Vec3f* c = &corners[3 * std::min(i, n - 1)];
            lanes.triangle[i] = i;
            float(*rows[3])[4] = {lanes.a, lanes.b, lanes.c};
            for (int j = 0; j < 3; ++j) {
                rows[j][0][i] = c[j].x;
                rows[j][1][i] = c[j].y;
                rows[j][2][i] = c[j].z;
            }
        }
        const float m = round % 2 == 0 ? 0.0f : 1e-6f;
        const detail::SlabRay ray(origin, direction, length(direction), m);
        const detail::RayHits4 gathered = detail::rayHits4(corners.data(), n, ray);
        const detail::RayHits4 packed = detail::rayHits4(lanes, ray);
        for (uint32_t i = 0; i < n; ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + " lane " + std::to_string(i));
            const Vec3f* c = &corners[3 * i];
            const RayTriangleHit one = intersectRayTriangle(origin, direction, c[0], c[1], c[2]);
            for (const detail::RayHits4* h : {&gathered, &packed}) {
                ASSERT_EQ(std::bit_cast<uint32_t>(h->t[i]), std::bit_cast<uint32_t>(one.t));
                if (one.t < 0.0f)
                    continue;
                ASSERT_EQ(std::bit_cast<uint32_t>(h->u[i]), std::bit_cast<uint32_t>(one.u));
                ASSERT_EQ(std::bit_cast<uint32_t>(h->v[i]), std::bit_cast<uint32_t>(one.v));
                ASSERT_EQ((h->inBox >> i & 1) != 0,
                          withinTriangleBox(origin + direction * one.t, c[0], c[1], c[2], m));
            }
            if (one.t >= 0.0f)
                ++(withinTriangleBox(origin + direction * one.t, c[0], c[1], c[2], m) ? inside
                                                                                      : outside);
        }
    }
    // Both answers of the box test were met.
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 10);
}

// A leaf's triangles four at a time must give each triangle's one-at-a-time candidate bit for
// bit, whatever Voronoi region holds the closest point: triangles of every shape (degenerate
// ones included) against points near their corners, edges and face, in every lane and for leaves
// of one to four triangles.
TEST(ScalpQueries, FourTrianglesAtOnceKeepTheBitsOfOne) {
    TestRandom random(61);
    const auto point = [&](float r) {
        return Vec3f{random.between(-r, r), random.between(-r, r), random.between(-r, r)};
    };
    uint64_t regions[7] = {};
    for (int round = 0; round < 4000; ++round) {
        const std::vector<Vec3f> corners = fourTrianglesOfEveryShape(random, round);
        // Near a corner, an edge's middle or the face's centre of one triangle, or anywhere.
        const Vec3f* chosen = &corners[3 * static_cast<std::size_t>(round % 4)];
        const Vec3f near[] = {chosen[0],
                              chosen[1],
                              chosen[2],
                              (chosen[0] + chosen[1]) * 0.5f,
                              (chosen[1] + chosen[2]) * 0.5f,
                              (chosen[0] + chosen[2]) * 0.5f,
                              (chosen[0] + chosen[1] + chosen[2]) * (1.0f / 3.0f),
                              Vec3f{}};
        const Vec3f p = near[round % 8] + point(round % 3 == 0 ? 0.01f : 1.5f);
        const auto count = static_cast<uint32_t>(1 + round % 4);
        const detail::Candidates4 four = detail::closestCandidates4(corners.data(), count, p);
        for (uint32_t j = 0; j < count; ++j) {
            const Vec3f* c = &corners[3 * j];
            const detail::Candidate one = detail::closestCandidate(c, c + 1, c + 2, p);
            const auto same = [](float x, float y) {
                return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
            };
            ASSERT_TRUE(same(four.u[j], one.weights.u) && same(four.v[j], one.weights.v))
                << round << "/" << j << ": " << four.u[j] << ", " << four.v[j] << " vs "
                << one.weights.u << ", " << one.weights.v;
            ASSERT_TRUE(same(four.distance[j], one.distance)) << round << "/" << j;
            ASSERT_TRUE(same(four.position[j].x, one.position.x) &&
                        same(four.position[j].y, one.position.y) &&
                        same(four.position[j].z, one.position.z))
                << round << "/" << j;
            const float u = one.weights.u;
            const float v = one.weights.v;
            ++regions[u == 0.0f && v == 0.0f   ? 0
                      : u == 1.0f && v == 0.0f ? 1
                      : u == 0.0f && v == 1.0f ? 2
                      : v == 0.0f              ? 3
                      : u == 0.0f              ? 4
                      : u + v == 1.0f          ? 5
                                               : 6];
        }
    }
    for (int r = 0; r < 7; ++r)
        EXPECT_GT(regions[r], 20u) << "region " << r << " hardly met";
}

TEST(ScalpQueries, ClosestPointsFollowTheNearestFirstRule) {
    const ScalpMesh sphere = makeBumpySphere(60, 70);
    const ScalpMesh grid = makeGrid(40);
    struct Scene {
        const char* what;
        const ScalpMesh* mesh;
        std::vector<Vec3f> queries;
    };
    std::vector<Scene> scenes = {{"bumpy sphere", &sphere, queryPoints(sphere, 6000, 43)},
                                 {"grid", &grid, {}}};
    // Above the grid's vertices (six triangles at one distance), edges and diagonals (two), and
    // inside cells, near and far.
    TestRandom random(47);
    for (int i = 0; i < 3000; ++i) {
        const float x = std::floor(random.between(0, 40));
        const float y = std::floor(random.between(0, 40));
        const float h = i % 3 == 0 ? 0.0f : random.between(-3, 3);
        const Vec3f offsets[] = {{0, 0, h},
                                 {0.5f, 0, h},
                                 {0, 0.5f, h},
                                 {0.5f, 0.5f, h},
                                 {random.next(), random.next(), h}};
        scenes[1].queries.push_back(Vec3f{x, y, 0} + offsets[i % 5]);
    }
    scenes[1].queries.push_back({-2, -3, 1});
    scenes[1].queries.push_back({std::numeric_limits<float>::quiet_NaN(), 1, 1});
    scenes[1].queries.push_back({inf, 5, 0});
    // Limits that find everything, some and nothing, the last reporting a lower bound.
    const float limits[] = {inf, 2.5f, 0.3f, 0.02f, -0.3f, 0.0f};
    for (const Scene& scene : scenes)
        for (const float limit : limits)
            for (const Vec3f& p : scene.queries) {
                float expectedDistance = -1, distance = -1;
                const SurfacePoint expected =
                    closestByTheRule(*scene.mesh, p, limit, expectedDistance);
                const SurfacePoint s = scene.mesh->closestPoint(p, limit, &distance);
                ASSERT_TRUE(sameBits(s, expected)) << scene.what << ", limit " << limit << ": "
                                                   << describe(s) << " vs " << describe(expected);
                ASSERT_EQ(std::bit_cast<uint32_t>(distance),
                          std::bit_cast<uint32_t>(expectedDistance))
                    << scene.what << ", limit " << limit << ": " << distance << " vs "
                    << expectedDistance;
            }
}

TEST(RegionSearch, AnswersAsTheMeshDoesFromEveryPointOfItsRegion) {
    const ScalpMesh sphere = testkit::makeBumpySphere(60, 70);
    const ScalpMesh grid = makeGrid(40);
    // A refitted frame, its searches guarded until a query builds its fresh tree.
    const ScalpMesh frame = grid.withPoints(grid.points());
    struct Scene {
        const char* what;
        const ScalpMesh* mesh;
        Vec3f lo, hi;   // where region corners are drawn
        float step;     // lattice spacing of a region's 5 x 5 x 5 points
        bool onLattice; // corners on whole numbers, so that points fall over edges and vertices
        bool belowRoot; // most searches start below the root (a refit's may not)
    };
    const Scene scenes[] = {
        {"bumpy sphere", &sphere, {-1.2f, -1.2f, -1.2f}, {1.2f, 1.2f, 1.2f}, 0.02f, false, true},
        {"grid", &grid, {0, 0, -3}, {36, 36, 3}, 0.5f, true, true},
        {"refitted grid", &frame, {0, 0, -3}, {36, 36, 3}, 0.5f, true, false}};
    for (const Scene& scene : scenes) {
        const ScalpMesh& mesh = *scene.mesh;
        TestRandom random(17);
        int belowRoot = 0;
        const int regions = 200;
        for (int r = 0; r < regions; ++r) {
            Vec3f corner{random.between(scene.lo.x, scene.hi.x),
                         random.between(scene.lo.y, scene.hi.y),
                         random.between(scene.lo.z, scene.hi.z)};
            if (scene.onLattice)
                corner = {std::floor(corner.x), std::floor(corner.y),
                          r % 3 == 0 ? 0.0f : std::floor(corner.z)};
            const float side = 4.0f * scene.step;
            const float regionLimit = r % 7 == 0 ? inf : random.between(0.5f, 3.0f) * side;
            const detail::RegionSearch search = detail::regionSearch(
                mesh, Box3f{corner, corner + Vec3f{side, side, side}}, regionLimit);
            belowRoot += search.start != 0 ? 1 : 0;
            for (int s = 0; s < 140; ++s) {
                // The lattice as the field places it, then a few points outside the region.
                Vec3f p = corner + Vec3f{static_cast<float>(s % 5) * scene.step,
                                         static_cast<float>((s / 5) % 5) * scene.step,
                                         static_cast<float>((s / 25) % 5) * scene.step};
                if (s >= 125)
                    p = corner + Vec3f{random.between(-side, 2 * side),
                                       random.between(-side, 2 * side), 5.0f * scene.step};
                // Limits within the region's, at it, and beyond it (searched from the root).
                const float limit = s % 11 == 0   ? regionLimit
                                    : s % 13 == 0 ? 2.0f * regionLimit + side
                                                  : random.between(0.0f, 1.0f) * regionLimit;
                const SurfacePoint expected = mesh.closestPoint(p, limit);
                // Candidates known beforehand: the answer's own triangle and a neighbour's.
                std::vector<detail::KnownCandidate> known;
                for (const int32_t t : {expected.location.face, expected.location.face + 1})
                    if (t >= 0 && static_cast<size_t>(t) < mesh.triangles().size())
                        known.push_back(
                            {t, detail::closestCandidate(
                                    mesh.points(), mesh.triangles()[static_cast<size_t>(t)], p)});
                const SurfacePoint got = detail::closestPointFrom(search, p, limit, known.data(),
                                                                  static_cast<int>(known.size()));
                ASSERT_TRUE(sameBits(got, expected))
                    << scene.what << ", region " << r << ", point " << s << ": face "
                    << got.location.face << " vs " << expected.location.face;
                const SurfacePoint cold = detail::closestPointFrom(search, p, limit, nullptr, 0);
                ASSERT_TRUE(sameBits(cold, expected)) << scene.what << ", region " << r;
            }
        }
        if (scene.belowRoot) {
            EXPECT_GT(belowRoot, regions / 2) << scene.what;
        }
    }
}

TEST(ScalpQueries, RefittedFrameAnswersLikeAFreshMesh) {
    const ScalpMesh base = makeBumpySphere(100, 100);
    (void)base.closestPoint({0, 0, 0}, inf);
    const std::vector<Vec3f> moved = turnedWithNoise(base.points(), 11);
    const ScalpMesh built(moved, base.triangles());
    const std::vector<Vec3f> queries = queryPoints(built, 10000, 3);
    const auto rays = queryRays(built, 10000, 5);

    // Two frames: one asked closest points first, one rays first, so each kind of query meets a
    // refitted tree whose fresh tree is not yet built.
    for (const bool raysFirst : {false, true}) {
        const ScalpMesh frame = base.withPoints(moved);
        ASSERT_TRUE(frame.usesRefitTree());
        const auto compareClosest = [&] {
            for (const Vec3f& p : queries)
                for (const float limit : {inf, 0.05f}) {
                    float d0 = -1, d1 = -1;
                    const SurfacePoint a = frame.closestPoint(p, limit, &d0);
                    const SurfacePoint b = built.closestPoint(p, limit, &d1);
                    ASSERT_TRUE(sameBits(a, b)) << describe(a) << " vs " << describe(b);
                    if (b.location.face >= 0)
                        ASSERT_EQ(d0, d1);
                    else
                        ASSERT_GE(d0, limit);
                }
        };
        const auto compareRays = [&] {
            for (const auto& [origin, direction] : rays) {
                SurfacePoint a, b;
                float t0 = -1, t1 = -1;
                const bool hitA = frame.intersectRay(origin, direction, &a, &t0);
                const bool hitB = built.intersectRay(origin, direction, &b, &t1);
                ASSERT_EQ(hitA, hitB);
                ASSERT_TRUE(sameBits(a, b)) << describe(a) << " vs " << describe(b);
                ASSERT_EQ(t0, t1);
            }
        };
        // A query clear of every edge is settled on the refit itself.
        const auto& tri = built.triangles()[5000];
        const Vec3f centre =
            (built.points()[tri[0]] + built.points()[tri[1]] + built.points()[tri[2]]) / 3.0f;
        SurfacePoint a, b;
        if (raysFirst) {
            EXPECT_TRUE(frame.intersectRay(centre * 2.0f, centre * -1.0f, &a));
            EXPECT_TRUE(built.intersectRay(centre * 2.0f, centre * -1.0f, &b));
        } else {
            a = frame.closestPoint(centre * 1.01f, inf);
            b = built.closestPoint(centre * 1.01f, inf);
        }
        EXPECT_TRUE(sameBits(a, b)) << describe(a) << " vs " << describe(b);
        EXPECT_EQ(a.location.face, 5000);
        EXPECT_FALSE(frame.hasFreshBvh());
        if (raysFirst) {
            compareRays();
            compareClosest();
        } else {
            compareClosest();
            compareRays();
        }
        // Ties on shared edges and vertices cannot be settled there.
        EXPECT_TRUE(frame.hasFreshBvh());
    }
}

// Runs compare(frame, i) for i = 0 .. count - 1 on refitted frames of base. A frame answers
// until one query cannot be settled on its refit; the next query starts on a new frame, so every
// query meets the guarded search. Returns how many were settled on a refit.
template <class Compare>
std::size_t compareOnFreshFrames(const ScalpMesh& base, const std::vector<Vec3f>& moved,
                                 std::size_t count, const Compare& compare) {
    std::size_t settled = 0;
    for (std::size_t i = 0; i < count;) {
        const ScalpMesh frame = base.withPoints(moved);
        for (; i < count; ++i) {
            compare(frame, i);
            if (frame.hasFreshBvh()) {
                ++i;
                break;
            }
            ++settled;
        }
    }
    return settled;
}

TEST(ScalpQueries, GuardedAnswersOnARefitEqualFreshAnswers) {
    const ScalpMesh base = makeBumpySphere(20, 30);
    (void)base.bvh();
    const std::vector<Vec3f> moved = turnedWithNoise(base.points(), 13);
    const ScalpMesh built(moved, base.triangles());
    const std::vector<Vec3f> queries = queryPoints(built, 2000, 31);
    const auto rays = queryRays(built, 2000, 37);
    const std::size_t settledPoints = compareOnFreshFrames(
        base, moved, queries.size(), [&](const ScalpMesh& frame, std::size_t i) {
            float d0 = -1, d1 = -1;
            const SurfacePoint a = frame.closestPoint(queries[i], 0.1f, &d0);
            const SurfacePoint b = built.closestPoint(queries[i], 0.1f, &d1);
            EXPECT_TRUE(sameBits(a, b)) << i << ": " << describe(a) << " vs " << describe(b);
            if (b.location.face >= 0) {
                EXPECT_EQ(d0, d1) << i;
            }
        });
    EXPECT_GT(settledPoints, queries.size() / 4);
    const std::size_t settledRays =
        compareOnFreshFrames(base, moved, rays.size(), [&](const ScalpMesh& frame, std::size_t i) {
            SurfacePoint a, b;
            float t0 = -1, t1 = -1;
            EXPECT_EQ(frame.intersectRay(rays[i].first, rays[i].second, &a, &t0),
                      built.intersectRay(rays[i].first, rays[i].second, &b, &t1));
            EXPECT_TRUE(sameBits(a, b)) << i << ": " << describe(a) << " vs " << describe(b);
            EXPECT_EQ(t0, t1) << i;
        });
    EXPECT_GT(settledRays, rays.size() / 4);
}

TEST(ScalpQueries, DistanceLimits) {
    const ScalpMesh square = makeSquare();
    const Vec3f above{0.25f, 0.5f, 2.0f};
    struct Case {
        float maxDistance;
        bool found;
    };
    const Case cases[] = {{2.0f, false},
                          {2.0001f, true},
                          {-3.0f, true},
                          {inf, true},
                          {std::numeric_limits<float>::quiet_NaN(), true},
                          {2e19f, true},
                          {1.0f, false}};
    for (const Case& c : cases) {
        float distance = -1;
        const SurfacePoint s = square.closestPoint(above, c.maxDistance, &distance);
        EXPECT_EQ(s.location.face >= 0, c.found) << c.maxDistance;
        if (c.found) {
            EXPECT_EQ(distance, 2.0f) << c.maxDistance;
            EXPECT_EQ(s.position, (Vec3f{0.25f, 0.5f, 0})) << c.maxDistance;
            EXPECT_EQ(s.normal, (Vec3f{0, 0, 1}));
        } else {
            EXPECT_GE(distance, std::fabs(c.maxDistance)) << c.maxDistance;
            EXPECT_TRUE(sameBits(s, SurfacePoint{})) << c.maxDistance;
        }
    }
    // Far beyond every coordinate a float square can hold: no triangle is within FLT_MAX.
    EXPECT_EQ(square.closestPoint({0, 0, 1e30f}, inf).location.face, -1);

    float distance = 0;
    const ScalpMesh none({{0, 0, 0}}, {});
    EXPECT_EQ(none.closestPoint({0, 0, 0}, inf, &distance).location.face, -1);
    EXPECT_EQ(distance, inf);
    EXPECT_FALSE(none.intersectRay({0, 0, 1}, {0, 0, -1}));
}

TEST(ScalpQueries, VerticesGiveCornerWeights) {
    const ScalpMesh square = makeSquare();
    for (const auto& tri : square.triangles())
        for (int k = 0; k < 3; ++k) {
            const Vec3f& corner = square.points()[tri[k]];
            const SurfacePoint s = square.closestPoint(corner + Vec3f{0, 0, 0.5f}, inf);
            const auto& found = square.triangles()[s.location.face];
            const float u = s.location.u, v = s.location.v;
            const int cornerHit = u == 0 && v == 0 ? 0 : u == 1 && v == 0 ? 1 : 2;
            ASSERT_TRUE((u == 0 && v == 0) || (u == 1 && v == 0) || (u == 0 && v == 1))
                << u << ", " << v;
            EXPECT_EQ(square.points()[found[cornerHit]], corner);
            EXPECT_EQ(s.position, corner);
        }
}

TEST(ScalpQueries, Rays) {
    const ScalpMesh square = makeSquare();
    struct Case {
        const char* what;
        Vec3f origin, direction;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {"from above", {0.75f, 0.25f, 1}, {0, 0, -1}, true, 1},
        {"from behind", {0.75f, 0.25f, -1}, {0, 0, 1}, true, 1},
        {"length 2 halves t", {0.75f, 0.25f, 1}, {0, 0, -2}, true, 0.5f},
        {"away from the plane", {0.75f, 0.25f, 1}, {0, 0, 1}, false, 0},
        {"in the plane", {-1, 0.5f, 0}, {1, 0, 0}, false, 0},
        {"zero direction", {0.5f, 0.5f, 0}, {0, 0, 0}, false, 0},
        {"beside the square", {2, 2, 1}, {0, 0, -1}, false, 0},
        {"through the shared edge", {0.5f, 0.5f, 1}, {0, 0, -1}, true, 1},
    };
    for (const Case& c : cases) {
        SurfacePoint hit;
        float t = -1;
        EXPECT_EQ(square.intersectRay(c.origin, c.direction, &hit, &t), c.hit) << c.what;
        if (!c.hit)
            continue;
        EXPECT_EQ(t, c.t) << c.what;
        EXPECT_EQ(hit.position, c.origin + c.direction * c.t) << c.what;
        EXPECT_EQ(hit.normal, (Vec3f{0, 0, 1})) << c.what;
    }
    // Both triangles hold the shared edge: the first in the leaf wins.
    SurfacePoint edge;
    ASSERT_TRUE(square.intersectRay({0.5f, 0.5f, 1}, {0, 0, -1}, &edge));
    EXPECT_EQ(edge.location.face, 0);
}

// A direction too short for its length to be a float is still a ray: it hits as its copy scaled
// by a power of two does, each t scaled back exactly (to infinity where floats end).
TEST(ScalpQueries, DirectionsWhoseLengthUnderflowsHitAsTheSameRayScaled) {
    const ScalpMesh sphere = makeBumpySphere(24, 32);
    const Vec3f origin{0.1f, 0.2f, 3.0f};
    // Its largest component in [0.5, 1): the scaled copy of each short one is this very ray.
    const Vec3f unit{0.125f, -0.25f, -0.75f};
    SurfacePoint expected;
    float expectedT = 0.0f;
    ASSERT_TRUE(sphere.intersectRay(origin, unit, &expected, &expectedT));
    for (const int power : {120, 135}) {
        const Vec3f tiny{std::ldexp(unit.x, -power), std::ldexp(unit.y, -power),
                         std::ldexp(unit.z, -power)};
        ASSERT_EQ(length(tiny), 0.0f) << power;
        SurfacePoint hit;
        float t = 0.0f;
        ASSERT_TRUE(sphere.intersectRay(origin, tiny, &hit, &t)) << power;
        EXPECT_EQ(hit.location.face, expected.location.face) << power;
        EXPECT_EQ(hit.position, expected.position) << power;
        EXPECT_EQ(t, std::ldexp(expectedT, power)) << power;
        EXPECT_FALSE(sphere.intersectRay(origin, -tiny)) << power;
        EXPECT_TRUE(sphere.rayHitsWithin(origin, tiny, inf)) << power;
        if (std::isfinite(t)) {
            EXPECT_FALSE(sphere.rayHitsWithin(origin, tiny, t)) << power;
            EXPECT_TRUE(sphere.rayHitsWithin(origin, tiny, std::nextafter(t, inf))) << power;
        }
    }
}

TEST(ScalpQueries, ValuesAtLocations) {
    ScalpMesh square = makeSquare();
    const StrandRoot inside{1, 0.25f, 0.5f};
    EXPECT_EQ(square.positionAt(inside), (Vec3f{0.25f, 0.75f, 0}));
    EXPECT_EQ(square.uvAt(inside), (ScalpMesh::Uv{0.25f, 0.75f}));
    EXPECT_EQ(square.colorAt("tint", inside), (ScalpMesh::Color{0.5f, 0.25f, 1, 1}));

    const Vec3f fallback{9, 9, 9};
    const StrandRoot outside{2, 0.25f, 0.25f};
    EXPECT_EQ(square.uvAt(outside), (ScalpMesh::Uv{0, 0}));
    EXPECT_EQ(square.colorAt("tint", outside), (ScalpMesh::Color{0, 0, 0, 0}));
    EXPECT_EQ(square.colorAt("missing", inside), (ScalpMesh::Color{0, 0, 0, 0}));
    EXPECT_EQ(square.restPositionAt(inside, fallback), fallback);
    EXPECT_EQ(square.positionAt(outside), Vec3f{});
    EXPECT_EQ(square.normalAt(StrandRoot{-1, 0, 0}), Vec3f{});

    std::vector<Vec3f> rest = square.points();
    for (Vec3f& p : rest)
        p.z = 3;
    square.setRestPoints(rest);
    EXPECT_EQ(square.restPositionAt(inside, fallback), (Vec3f{0.25f, 0.75f, 3}));
    EXPECT_EQ(square.restPositionAt(outside, fallback), fallback);
    square.setCornerUvs({});
    EXPECT_EQ(square.uvAt(inside), (ScalpMesh::Uv{0, 0}));
}

TEST(ScalpQueries, TriangleBuildingBlocks) {
    EXPECT_EQ(safeInverse(0.0f), 1e30f);
    EXPECT_EQ(safeInverse(-0.0f), -1e30f);
    EXPECT_EQ(safeInverse(4.0f), 0.25f);
    EXPECT_EQ(queryMargin(2.0f, {-5, 1, 1}), 5e-5f);
    EXPECT_EQ(queryMargin(0.0f, {0, 0, 0}), 1e-5f * 1e-30f);
    EXPECT_TRUE(withinTriangleBox({1.05f, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1f));
    EXPECT_FALSE(withinTriangleBox({1.2f, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1f));
    // Each Voronoi region of the triangle (0,0,0), (2,0,0), (0,2,0).
    struct Case {
        Vec3f p;
        TriangleWeights w;
    };
    const Case cases[] = {{{-1, -1, 1}, {0, 0}},
                          {{3, -1, 0}, {1, 0}},
                          {{-1, 3, 0}, {0, 1}},
                          {{1, -1, 0}, {0.5f, 0}},
                          {{-1, 1, 0}, {0, 0.5f}},
                          {{2, 2, 0}, {0.5f, 0.5f}},
                          {{0.5f, 0.5f, 4}, {0.25f, 0.25f}}};
    for (const Case& c : cases) {
        const TriangleWeights w = closestPointOnTriangle(c.p, {0, 0, 0}, {2, 0, 0}, {0, 2, 0});
        EXPECT_EQ(w.u, c.w.u) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(w.v, c.w.v) << c.p.x << ", " << c.p.y;
    }
}

TEST(ConcurrentScalpQueries, FirstQueriesOnARefittedFrame) {
    const ScalpMesh base = makeBumpySphere(40, 50);
    (void)base.bvh();
    const std::vector<Vec3f> moved = turnedWithNoise(base.points(), 17);
    const ScalpMesh built(moved, base.triangles());
    const ScalpMesh frame = base.withPoints(moved);
    const std::vector<Vec3f> queries = queryPoints(built, 4000, 23);
    const auto rays = queryRays(built, 4000, 29);
    std::vector<SurfacePoint> expectedPoints, expectedHits(rays.size());
    for (const Vec3f& p : queries)
        expectedPoints.push_back(built.closestPoint(p, inf));
    for (std::size_t i = 0; i < rays.size(); ++i)
        built.intersectRay(rays[i].first, rays[i].second, &expectedHits[i]);

    constexpr int threadCount = 8;
    std::vector<int> mismatches(threadCount, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < threadCount; ++k)
        threads.emplace_back([&, k] {
            // Half the threads start with rays, so both kinds race for the trees.
            for (int pass = 0; pass < 2; ++pass) {
                if ((pass + k) % 2 == 0) {
                    for (std::size_t i = k; i < queries.size(); i += threadCount)
                        if (!sameBits(frame.closestPoint(queries[i], inf), expectedPoints[i]))
                            ++mismatches[k];
                } else {
                    for (std::size_t i = k; i < rays.size(); i += threadCount) {
                        SurfacePoint hit;
                        frame.intersectRay(rays[i].first, rays[i].second, &hit);
                        if (!sameBits(hit, expectedHits[i]))
                            ++mismatches[k];
                    }
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int k = 0; k < threadCount; ++k)
        EXPECT_EQ(mismatches[k], 0) << "thread " << k;
    EXPECT_TRUE(frame.usesRefitTree());
}

} // namespace
} // namespace velloran
