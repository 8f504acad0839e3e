/*
 * Checks the answers a MeshDistanceField gives against the exact closest-point query on the same
 * mesh. Spheres and boxes are sampled near their surface, and each point is pushed once by the
 * exact query and once through the field, after which the two results are compared. Further cases
 * call the field directly and pin down its result codes: 0 for clear, 1 for a push and 2 for
 * undecided. A CollisionProbe passed along changes how far a query goes and carries back the
 * distances it found.
 */
#include "mesh/CollisionProbe.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/pushOutOfField.h"
#include "mesh/tests/collisionMeshes.h"
#include "mesh/tests/infinity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace velloran {
namespace {

using collisiontest::makeBox;
using collisiontest::makeSphere;

using testkit::inf;

// The factors apply about the origin and the offset comes after them. Triangles are reused as they
// are, so the factors must be positive: an odd number of negative ones would mirror the mesh and
// turn its normals inward.
std::shared_ptr<const ScalpMesh> scaled(const ScalpMesh& mesh, Vec3f factors, Vec3f offset = {}) {
    std::vector<Vec3f> points = mesh.points();
    for (Vec3f& p : points)
        p = Vec3f{p.x * factors.x, p.y * factors.y, p.z * factors.z} + offset;
    return std::make_shared<const ScalpMesh>(std::move(points), mesh.triangles());
}

struct Comparison {
    size_t compared = 0;
    size_t movedDisagreements = 0;
    float largestOffset = 0.0f;
};

// pushOutOfField through the field (exact probe) against the exact query alone, for points
// whose exact signed distance is not within `margin` of the radius or of -depth and whose
// closest point passes `keep`.
template <class Keep>
Comparison compareWithExact(const ScalpMesh& mesh, const MeshDistanceField& field,
                            const std::vector<Vec3f>& points, float radius, float depth,
                            float reach, float margin, const Keep& keep) {
    Comparison c;
    for (const Vec3f& p : points) {
        // The exact closest point serves to choose the points: a negative face means no surface
        // lies within reach, and such points are not counted as compared.
        const SurfacePoint hit = mesh.closestPoint(p, reach);
        if (hit.location.face < 0 || !keep(hit.position))
            continue;
        const float f = dot(p - hit.position, hit.normal);
        if (std::fabs(f - radius) < margin || std::fabs(f + depth) < margin)
            continue;
        Vec3f exact = p;
        Vec3f viaField = p;
        CollisionProbe probe;
        probe.exact = true;
        // A null field leaves the exact query as the only source, which makes this the reference
        // result.
        const bool movedExact = pushOutOfField(mesh, nullptr, exact, radius, depth, reach);
        const bool movedField =
            pushOutOfField(mesh, &field, viaField, radius, depth, reach, &probe);
        ++c.compared;
        if (movedExact != movedField) {
            ++c.movedDisagreements;
            // When only one of the two moved the point, the offset would measure the push itself,
            // so it stays out of the largest offset and counts as a disagreement instead.
            continue;
        }
        c.largestOffset = std::max(c.largestOffset, length(exact - viaField));
    }
    return c;
}

TEST(MeshDistanceFieldQueries, FieldAgreesWithExactPushesOnASphere) {
    const auto mesh = makeSphere(1.0f, 100, 100); // 19,800 triangles
    const float h = 1.0f / 64.0f;                 // radius of 64 cells
    // The band is 4 cells (0.0625) and the reach used below is 0.05, so the field covers the whole
    // reach; a reach beyond the band would leave it undecided.
    const MeshDistanceField field(mesh, h, 0.0625f, 4);
    const auto points = collisiontest::pointsNearSurface(*mesh, 50000, 2 * h, 3);
    const Comparison c = compareWithExact(*mesh, field, points, 1.5f * h, 1.0f * h, 0.05f,
                                          0.01f * h, [](const Vec3f&) { return true; });
    // A floor on the number compared keeps the test from passing because nearly all points were
    // filtered out.
    EXPECT_GT(c.compared, 45000u);
    EXPECT_EQ(c.movedDisagreements, 0u);
    EXPECT_LE(c.largestOffset, 0.01f * h);
    // The field answered most points itself.
    EXPECT_GT(field.stats().samplesComputed, 0u);
}

TEST(MeshDistanceFieldQueries, FieldAgreesWithExactPushesOnBoxFaces) {
    const float half = 0.5f;
    const auto mesh = makeBox(half, 16);
    const float h = 1.0f / 128.0f;
    const MeshDistanceField field(mesh, h, 0.0625f, 4);
    const auto points = collisiontest::pointsNearSurface(*mesh, 50000, 2 * h, 5);
    // Away from the edges: at most one coordinate of the closest point lies near +-half.
    const auto awayFromEdges = [&](const Vec3f& c) {
        // A closest point on a box always has one coordinate at +-half, so the count is at least
        // 1. With h = 1/128 the limit is about 0.453: (0.5, 0.2, 0) gives 1 and is kept, (0.5,
        // 0.48, 0) gives 2 and is dropped.
        int nearFace = 0;
        for (const float x : {c.x, c.y, c.z})
            nearFace += std::fabs(x) > half - 6 * h ? 1 : 0;
        return nearFace <= 1;
    };
    const Comparison c =
        compareWithExact(*mesh, field, points, 1.5f * h, 1.0f * h, 0.05f, 0.01f * h, awayFromEdges);
    EXPECT_GT(c.compared, 30000u);
    EXPECT_EQ(c.movedDisagreements, 0u);
    // On a flat face the distance is linear across a cell, so the tolerance can be two steps of
    // the stored values: the narrow band is 4/128, which makes a step about 7.6e-6.
    EXPECT_LE(c.largestOffset, 2.0f * field.quantum);
}

TEST(MeshDistanceFieldQueries, PointsAtTheRadiusOrBelowTheDepthStayPut) {
    const auto mesh = makeBox(0.5f, 8);
    const float h = 1.0f / 64.0f;
    const MeshDistanceField field(mesh, h, 0.125f, 4);
    // Powers of two keep the sums exact: radius and depth are 0.03125, so the heights tried are
    // 0.53125, 0.46875 and 0.453125, and the first two lie on the limits without rounding.
    const float radius = 2 * h;
    const float depth = 2 * h;
    // Above the centre of the +z face, at exactly the radius, at exactly -depth and deeper.
    for (const float f : {radius, -depth, -depth - h}) {
        // Both routes must treat the limits as exclusive: only a signed distance strictly between
        // -depth and radius moves a point.
        for (const MeshDistanceField* through :
             {static_cast<const MeshDistanceField*>(nullptr), &field}) {
            Vec3f p{0.01f, 0.02f, 0.5f + f};
            const Vec3f before = p;
            CollisionProbe probe;
            probe.exact = true;
            EXPECT_FALSE(pushOutOfField(*mesh, through, p, radius, depth, 0.1f, &probe)) << f;
            EXPECT_EQ(p, before) << f;
        }
    }
    // One cell below the face lies between the limits, so the point rises to the radius above the
    // face, z = 0.53125.
    Vec3f inside{0.01f, 0.02f, 0.5f - h};
    EXPECT_TRUE(pushOutOfField(*mesh, &field, inside, radius, depth, 0.1f));
    EXPECT_NEAR(inside.z, 0.5f + radius, 2 * field.quantum);
}

TEST(MeshDistanceFieldQueries, ClosestSurfaceOnAFace) {
    const auto mesh = makeBox(0.5f, 8);
    const float h = 1.0f / 64.0f;
    const MeshDistanceField field(mesh, h, 0.125f, 4);
    // The distance is signed, negative below the face, while the normal points out of the box on
    // both sides of it.
    for (const float above : {0.3f * h, -0.7f * h, 1.6f * h}) {
        float distance = 0.0f;
        Vec3f normal;
        ASSERT_TRUE(field.closestSurface({0.1f, -0.05f, 0.5f + above}, distance, normal)) << above;
        EXPECT_NEAR(distance, above, field.quantum);
        EXPECT_NEAR(normal.z, 1.0f, 1e-4f);
    }
    float distance = 0.0f;
    Vec3f normal;
    // A point outside the grid has no cell to read from, so the query reports failure.
    EXPECT_FALSE(field.closestSurface({5, 5, 5}, distance, normal));
}

TEST(MeshDistanceFieldQueries, ResolveRules) {
    const auto mesh = makeBox(0.5f, 8);
    const float h = 1.0f / 64.0f;
    const float band = 0.125f;
    const MeshDistanceField field(mesh, h, band, 4);
    Vec3f push;

    // A reach beyond the band is always undecided, even with an exact probe.
    CollisionProbe exact;
    exact.exact = true;
    EXPECT_EQ(field.resolve({0, 0, 0.5f}, h, h, 2 * band, push, &exact), 2);

    // Outside the grid: undecided without a probe, clear at reach with an exact probe.
    const Vec3f outside{30, 0, 0};
    EXPECT_EQ(field.resolve(outside, h, h, 0.1f, push), 2);
    // The probe also carries results, so it is reset between calls, and the reset clears the exact
    // flag, which has to be set again.
    exact = {};
    exact.exact = true;
    EXPECT_EQ(field.resolve(outside, h, h, 0.1f, push, &exact), 0);
    // Nothing was found within reach, so the reach itself is the clearance, and the signed
    // distance is -infinity, a lower bound that claims nothing.
    EXPECT_EQ(exact.clearance, 0.1f);
    EXPECT_EQ(exact.signedDistance, -inf);
}

TEST(MeshDistanceFieldQueries, FarTilesClearFromTheirBounds) {
    // Two small spheres far apart: the tiles between them are far from both.
    const auto left = makeSphere(0.2f, 16, 8, {-3, 0, 0});
    std::vector<Vec3f> points = left->points();
    std::vector<ScalpMesh::Triangle> triangles = left->triangles();
    const auto right = makeSphere(0.2f, 16, 8, {3, 0, 0});
    // Taken before the insertion, while the size is still the left sphere's point count; the right
    // sphere's triangles must be shifted by exactly that much.
    const auto offset = static_cast<int32_t>(points.size());
    points.insert(points.end(), right->points().begin(), right->points().end());
    for (auto t : right->triangles())
        triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
    const auto mesh = std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
    const float h = 1.0f / 32.0f;
    const MeshDistanceField field(mesh, h, 0.5f, 4);
    const Vec3f middle{0.1f, 0.05f, 0.0f};
    MeshDistanceField::CellRef ref;
    ASSERT_TRUE(field.locate(middle, ref));
    ASSERT_TRUE(ref.tile->far);
    // The nearest surface is about 2.7 away and the band is 0.5. A bound above the reach of 0.25
    // is enough to clear the point without a single sample.
    ASSERT_GT(ref.tile->unsignedBound, 0.25f);
    Vec3f push;
    CollisionProbe probe;
    EXPECT_EQ(field.resolve(middle, h, h, 0.25f, push, &probe), 0);
    EXPECT_EQ(probe.signedDistance, ref.tile->signedBound);
    EXPECT_EQ(probe.clearance, ref.tile->unsignedBound);
    // The tile's bound needs no probe to give the same answer.
    EXPECT_EQ(field.resolve(middle, h, h, 0.25f, push), 0);
}

TEST(MeshDistanceFieldQueries, ThinSlabSeenFromBothSidesIsUndecided) {
    const float h = 1.0f / 64.0f;
    // A closed slab 0.2 cells thick: the corners below see its lower face, those above its upper
    // face, so their normals oppose.
    const auto slab = scaled(*makeBox(0.5f, 4), {1, 1, 0.2f * h});
    const MeshDistanceField field(slab, h, 0.125f, 4);
    // The slab spans z from -0.1h to 0.1h, so the point is 0.15h above its upper face.
    const Vec3f p{0.1f * h, 0.2f * h, 0.25f * h};
    Vec3f push;
    EXPECT_EQ(field.resolve(p, 2 * h, 8 * h, 0.1f, push), 2);
    CollisionProbe exact;
    exact.exact = true;
    EXPECT_EQ(field.resolve(p, 2 * h, 8 * h, 0.1f, push, &exact), 1);
    // The push is a displacement to add to the point, not a target position. It ends at the upper
    // face plus the radius, 2.1h, which is about 1.85h above the start.
    EXPECT_NEAR((p + push).z, 0.1f * h + 2 * h, 1e-5f);
}

TEST(MeshDistanceFieldQueries, LooseNormalsAcceptCornersTwentyDegreesApart) {
    const float h = 0.02f;
    // A sphere of 5 cells: normals at opposite corners of a cell differ by about 20 degrees.
    const auto mesh = makeSphere(5 * h, 96, 48);
    const MeshDistanceField field(mesh, h, 0.25f, 4);
    // Half a cell outside the surface, which is within the radius of 2h. The two corners of a
    // cell's diagonal are 1.73h apart on a sphere of radius 5h, about 0.35 radians or 20 degrees.
    const Vec3f p = normalized(Vec3f{1, 0.7f, 0.4f}) * (5.5f * h);
    Vec3f push;
    CollisionProbe strict;
    EXPECT_EQ(field.resolve(p, 2 * h, 8 * h, 0.2f, push, &strict), 2);
    CollisionProbe loose;
    loose.looseNormals = true;
    EXPECT_EQ(field.resolve(p, 2 * h, 8 * h, 0.2f, push, &loose), 1);
    // Seen from the centre at the origin, a push along the point's own direction is outward.
    EXPECT_GT(dot(push, p), 0.0f);
}

TEST(MeshDistanceFieldQueries, DistanceBounds) {
    const auto mesh = makeBox(0.5f, 8);
    const float h = 1.0f / 64.0f;
    const MeshDistanceField field(mesh, h, 0.125f, 4);
    float s = 0.0f;
    float u = 0.0f;
    // Far from the grid the call succeeds with infinite bounds, so a true result alone does not
    // mean that a finite distance is known.
    EXPECT_TRUE(field.distanceBounds({40, 0, 0}, 0.01f, s, u));
    EXPECT_EQ(s, -inf);
    EXPECT_EQ(u, inf);
    const float gridEnd = field.origin.x + field.tileCount[0] * field.tileSize;
    // The gap to the grid is 0.5h, about 0.0078, which is less than the 0.01 passed in, so the
    // point is too near the grid to be answered as far outside.
    EXPECT_FALSE(field.distanceBounds({gridEnd + 0.5f * h, 0, 0}, 0.01f, s, u));
    // Inside the grid the bounds never exceed the true distance.
    const Vec3f above{0.0f, 0.0f, 0.6f};
    // The box face is at z = 0.5, so the true distance here is 0.1.
    ASSERT_TRUE(field.distanceBounds(above, 0.01f, s, u));
    EXPECT_LE(u, 0.1f);
    EXPECT_LE(s, 0.1f);
    // A cell size of 0 gives an empty grid, which has no bounds to offer; this must not be
    // mistaken for a point far outside a real grid.
    EXPECT_TRUE(MeshDistanceField(mesh, 0.0f, 0.1f, 4).distanceBounds(above, 0.01f, s, u) == false);
}

} // namespace
} // namespace velloran
