/*
 * Checks which structure a MeshCollider picks to answer from, and that its pushes match the exact
 * query on the mesh. A helper turns a sphere rigidly and keeps the old points as rest points, so
 * that a collider can answer in the rest pose through the field held there. Each collider is built
 * for a given radius, depth and reach, and the comparison queries it with those same values.
 */
#include "mesh/MeshCollider.h"

#include "mesh/CollisionProbe.h"
#include "mesh/ScalpMesh.h"
#include "mesh/pushOutOfField.h"
#include "mesh/tests/collisionMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

using collisiontest::makeSphere;

// The mesh moved rigidly (turned by `angle` about a tilted axis, then shifted) with its old
// points as rest points.
std::shared_ptr<const ScalpMesh> turned(const ScalpMesh& rest, float angle, Vec3f shift) {
    // The rotation formula below holds only for a unit axis; any other length would also scale the
    // points, and the motion would no longer be rigid.
    const Vec3f k = normalized(Vec3f{0.3f, -0.5f, 0.8f});
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    std::vector<Vec3f> points = rest.points();
    for (Vec3f& p : points)
        p = p * c + cross(k, p) * s + k * (dot(k, p) * (1 - c)) + shift;
    ScalpMesh moved = rest.withPoints(std::move(points));
    moved.setRestPoints(rest.points());
    return std::make_shared<const ScalpMesh>(std::move(moved));
}

TEST(MeshCollider, ChoosesFieldRestPoseOrNeither) {
    const auto sphere = makeSphere(0.5f, 24, 12);
    const auto deformed = turned(*sphere, 0.4f, {0.1f, 0, 0});
    DistanceFieldOptions options;
    options.cellSize = 1.0f / 64.0f;
    // With cells of 1/64 this is about 0.054. The second case has radius + depth = 0.08, above it,
    // and expects a rest pose; the third sums to the bound itself and expects neither structure,
    // so the bound is exclusive.
    const float twiceDiagonal = 2.0f * std::sqrt(3.0f) * options.cellSize;
    struct Case {
        const char* name;
        std::shared_ptr<const ScalpMesh> mesh;
        float radius;
        float depth;
        bool field;
        bool restPose;
    };
    const Case cases[] = {
        {"static", sphere, 0.02f, 0.02f, true, false},
        {"deformed", deformed, 0.04f, 0.04f, false, true},
        {"deformed, radius + depth at twice the cell diagonal", deformed, twiceDiagonal * 0.5f,
         twiceDiagonal * 0.5f, false, false},
        {"no triangles", std::make_shared<const ScalpMesh>(), 0.02f, 0.02f, false, false},
    };
    for (const Case& c : cases) {
        const MeshCollider collider(c.mesh, c.radius, c.depth, 0.1f, options);
        EXPECT_EQ(collider.field != nullptr, c.field) << c.name;
        EXPECT_EQ(collider.restPose != nullptr, c.restPose) << c.name;
    }
}

TEST(MeshCollider, EmptyColliderLeavesPointsAlone) {
    const MeshCollider empty;
    Vec3f p{1, 2, 3};
    CollisionHint hint;
    EXPECT_FALSE(empty.pushOut(p, 0.1f, 0.1f, 0.2f, hint));
    EXPECT_EQ(p, (Vec3f{1, 2, 3}));
    // Vertex -1 stands for "no corner found".
    EXPECT_EQ(empty.nearestCorner({0, 0, 0}, p).vertex, -1);
}

// A rigidly turned deformed collider answers through its rest pose as the exact query on the
// current mesh does.
TEST(MeshCollider, RigidlyTurnedColliderPushesLikeTheExactQuery) {
    const auto rest = makeSphere(1.0f, 100, 100);
    const auto current = turned(*rest, 0.7f, {0.25f, -0.5f, 0.125f});
    const float h = 1.0f / 64.0f;
    DistanceFieldOptions options;
    options.cellSize = h;
    // Radius + depth is 4h, just above twice the cell diagonal (about 3.46h), so the collider does
    // get a rest pose.
    const float radius = 2 * h;
    const float depth = 2 * h;
    const float reach = 0.05f;
    const MeshCollider collider(current, radius, depth, reach, options);
    ASSERT_NE(collider.restPose, nullptr);

    const auto points = collisiontest::pointsNearSurface(*current, 10000, 2 * h, 11);
    size_t compared = 0;
    size_t disagreements = 0;
    float largest = 0.0f;
    for (const Vec3f& p : points) {
        const SurfacePoint hit = current->closestPoint(p, reach);
        ASSERT_GE(hit.location.face, 0);
        const float f = dot(p - hit.position, hit.normal);
        // Within a hundredth of a cell of either limit, rounding alone can decide whether a point
        // moves, so such points are left out.
        if (std::fabs(f - radius) < 0.01f * h || std::fabs(f + depth) < 0.01f * h)
            continue;
        Vec3f exact = p;
        Vec3f viaRest = p;
        CollisionHint hint;
        CollisionProbe probe;
        probe.exact = true;
        const bool movedExact = pushOutOfField(*current, nullptr, exact, radius, depth, reach);
        const bool movedRest = collider.pushOut(viaRest, radius, depth, reach, hint, &probe);
        ++compared;
        if (movedExact != movedRest) {
            ++disagreements;
            continue;
        }
        largest = std::max(largest, length(exact - viaRest));
    }
    EXPECT_GT(compared, 9000u);
    EXPECT_EQ(disagreements, 0u);
    EXPECT_LE(largest, 0.01f * h);
    // Samples computed in the rest field show that the pushes went through it and not only through
    // the exact query.
    EXPECT_GT(collider.restPose->restField->stats().samplesComputed, 0u);
}

} // namespace
} // namespace velloran
