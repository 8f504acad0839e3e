#include "mesh/RestPoseCollision.h"

#include "mesh/CollisionProbe.h"
#include "mesh/MeshCollider.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/collisionMeshes.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

// The strip lifted by `lift` (so it is deformed from its rest pose, the flat strip).
std::shared_ptr<const ScalpMesh> liftedStrip(int count, float lift,
                                             std::vector<Vec3f> extraPoints = {}) {
    const auto flat = collisiontest::makeStrip(count);
    std::vector<Vec3f> rest = flat->points();
    rest.insert(rest.end(), extraPoints.begin(), extraPoints.end());
    std::vector<Vec3f> points = rest;
    for (Vec3f& p : points)
        p.z += lift;
    ScalpMesh mesh(std::move(points), flat->triangles());
    mesh.setRestPoints(std::move(rest));
    return std::make_shared<const ScalpMesh>(std::move(mesh));
}

std::shared_ptr<const RestPoseCollision> collisionOf(const std::shared_ptr<const ScalpMesh>& mesh) {
    DistanceFieldOptions options;
    options.cellSize = 0.125f;
    return makeRestPoseCollision(mesh, 0.5f, 0.5f, 1.0f, options);
}

TEST(RestPoseCollision, FarPointsStayClearWithinTheirClearRadius) {
    const auto collision = collisionOf(liftedStrip(10, 0.25f));
    ASSERT_NE(collision, nullptr);
    CollisionHint hint;
    Vec3f push;
    EXPECT_EQ(collision->resolve({4, 0.5f, 50}, 0.5f, 0.5f, 1.0f, push, hint), 0);
    EXPECT_EQ(hint.vertex, -1);
    EXPECT_GT(hint.clearRadius, 40.0f);
    EXPECT_EQ(hint.lastPoint, (Vec3f{4, 0.5f, 50}));
    const auto before = collision->restField->stats();
    EXPECT_EQ(collision->resolve({4, 0.5f, 49}, 0.5f, 0.5f, 1.0f, push, hint), 0);
    const auto after = collision->restField->stats();
    EXPECT_EQ(after.closestPointQueries, before.closestPointQueries);
    EXPECT_EQ(after.tilesClassified, before.tilesClassified);
}

TEST(RestPoseCollision, RestFieldBandReachesPastAReachJustAboveAPowerOfTwo) {
    DistanceFieldOptions options;
    options.cellSize = 0.125f;
    const float reach = std::nextafter(16.0f, 32.0f);
    const auto collision =
        makeRestPoseCollision(liftedStrip(10, 0.25f), 0.5f, 0.5f, reach, options);
    ASSERT_NE(collision, nullptr);
    EXPECT_EQ(collision->restField->band, 32.0f);
}

TEST(RestPoseCollision, PushesOutOfTheCurrentPose) {
    const auto mesh = liftedStrip(10, 0.25f);
    const auto collision = collisionOf(mesh);
    ASSERT_NE(collision, nullptr);
    CollisionHint hint = collision->nearestCorner({8, 0.3f, 0.3f}, {4.4f, 0.4f, 0.3f});
    EXPECT_EQ(hint.vertex, 8);
    Vec3f p{4.4f, 0.4f, 0.3f}; // 0.05 above the lifted strip
    Vec3f push;
    CollisionProbe probe;
    probe.exact = true;
    ASSERT_EQ(collision->resolve(p, 0.5f, 0.5f, 1.0f, push, hint, &probe), 1);
    EXPECT_NEAR((p + push).z, 0.75f, 1e-4f);
    EXPECT_NEAR((p + push).x, 4.4f, 1e-4f);
}

// Walks along the strip take one vertex per scan; a walk that has not settled after 63 scans is
// abandoned for the index, which finds the true nearest vertex.
TEST(RestPoseCollision, UnsettledDescentFallsBackToTheIndex) {
    const auto mesh = liftedStrip(120, 0.25f);
    const auto collision = collisionOf(mesh);
    ASSERT_NE(collision, nullptr);
    struct Case {
        int64_t start;
        float x;
    };
    const Case cases[] = {{0, 30.0f}, {0, 90.0f}, {238, 10.0f}};
    for (const Case& c : cases) {
        CollisionHint hint;
        hint.vertex = c.start;
        Vec3f push;
        collision->resolve({c.x, 0.1f, 0.5f}, 0.5f, 0.5f, 1.0f, push, hint);
        EXPECT_EQ(hint.vertex, 2 * static_cast<int64_t>(c.x)) << c.start << " to " << c.x;
    }
}

TEST(RestPoseCollision, HintVerticesOfAnotherMeshCountAsNone) {
    const auto collision = collisionOf(liftedStrip(10, 0.25f));
    ASSERT_NE(collision, nullptr);
    for (const int64_t stale : {int64_t{20}, int64_t{1} << 40, int64_t{-7}}) {
        CollisionHint hint;
        hint.vertex = stale;
        Vec3f push;
        EXPECT_EQ(collision->resolve({3.1f, 0.1f, 0.5f}, 0.5f, 0.5f, 1.0f, push, hint), 1) << stale;
        EXPECT_EQ(hint.vertex, 6) << stale;
    }
}

TEST(RestPoseCollision, NearestCornerWithinTheLongestEdge) {
    const auto collision = collisionOf(liftedStrip(10, 0.25f));
    ASSERT_NE(collision, nullptr);
    // Triangle 0 has corners 0 (0,0), 2 (1,0), 3 (1,1), lifted by 0.25.
    EXPECT_EQ(collision->nearestCorner({0, 0, 0}, {0.9f, 0.2f, 0.25f}).vertex, 2);
    EXPECT_EQ(collision->nearestCorner({0, 0, 0}, {0.1f, 0.0f, 0.25f}).vertex, 0);
    EXPECT_EQ(collision->nearestCorner({0, 0, 0}, {0.0f, 0.0f, 5.0f}).vertex, -1);
    EXPECT_EQ(collision->nearestCorner({-1, 0, 0}, {0.0f, 0.0f, 0.25f}).vertex, -1);
}

TEST(RestPoseCollision, GpuTableLayout) {
    // Vertex 20 belongs to no triangle.
    const auto mesh = liftedStrip(10, 0.25f, {{50, 50, 50}});
    const auto collision = collisionOf(mesh);
    ASSERT_NE(collision, nullptr);
    const auto table = collision->gpuTable();
    const std::vector<uint32_t>& w = *table;
    const uint32_t n = 21;
    ASSERT_EQ(w[0], n);
    EXPECT_EQ(w[1], 8u);
    EXPECT_EQ(w[2], 8 + 3 * n);
    EXPECT_EQ(w[3], w[2] + n + 1);
    const auto& rest = *collision->frame->rest;
    EXPECT_EQ(w[4], w[3] + rest.neighbors.size());
    EXPECT_EQ(w[5], w[4] + 25 * n);
    EXPECT_EQ(w[6], 20u);
    EXPECT_EQ(w.size(), w[5] + w[6]);
    EXPECT_EQ(std::bit_cast<float>(w[7]), collision->frame->longestEdge);
    EXPECT_EQ(std::bit_cast<float>(w[8 + 3 * 20 + 2]), 50.25f);
    for (uint32_t v = 0; v < n; ++v) {
        // The lift moves every frame with a location; the isolated vertex keeps none.
        EXPECT_EQ(w[w[4] + 25 * v], v == 20 ? 1u : 0u) << v;
    }
    for (uint32_t i = 0; i < w[6]; ++i)
        EXPECT_EQ(w[w[5] + i], i);
}

// A fresh frame of a 20,000-vertex deformed mesh queried first from inside a parallel loop: the
// nearest-vertex index is built inside that loop with parallel work of its own. Run with the
// default thread count (VELLORAN_THREADS unset); a ctest timeout catches a deadlock.
TEST(NestedPushOutFromEnvironment, FreshFrameQueriedInsideAParallelLoopFinishes) {
    const auto rest = collisiontest::makeSphere(1.0f, 200, 101);
    ASSERT_GE(rest->points().size(), 20000u);
    std::vector<Vec3f> points = rest->points();
    for (Vec3f& p : points)
        p = p * 1.01f;
    ScalpMesh moved = rest->withPoints(std::move(points));
    moved.setRestPoints(rest->points());
    DistanceFieldOptions options;
    options.cellSize = 1.0f / 64.0f;
    const MeshCollider collider(std::make_shared<const ScalpMesh>(std::move(moved)), 0.05f, 0.05f,
                                0.1f, options);
    ASSERT_NE(collider.restPose, nullptr);
    const auto queries = collisiontest::pointsNearSurface(*collider.mesh, 100000, 0.04f, 23);
    std::atomic<size_t> pushed{0};
    parallelFor(
        0, queries.size(),
        [&](size_t i) {
            Vec3f p = queries[i];
            // Most points are known clear, so idle threads steal the index build's tasks and
            // the builder, waiting for them, picks up outer points that need the index too.
            CollisionHint hint;
            if (i % 997 != 0)
                hint = {-1, p, 1.0f};
            if (collider.pushOut(p, 0.05f, 0.05f, 0.1f, hint))
                pushed.fetch_add(1, std::memory_order_relaxed);
        },
        64);
    EXPECT_GT(pushed.load(), 0u);
    EXPECT_NE(collider.restPose->frame->vertexIndex().index.size(), 0u);
}

} // namespace
} // namespace velloran
