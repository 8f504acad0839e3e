/*
 * Pushes polylines off a flat floor and a unit sphere and checks the result in two ways: how far
 * each point stands above the surface, and whether the segment lengths survived. Both matter
 * together, since lifting points one by one would clear the surface but stretch the line. Input
 * that needs no lifting, or cannot be lifted, must come back as it was.
 */
#include "brush/keepOffScalp.h"

#include "brush/guideGeometry.h"
#include "brushFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// The height of each point above its nearest surface point, along that point's normal.
std::vector<float> heights(const std::vector<Vec3f>& points, const ScalpMesh& scalp) {
    std::vector<float> out;
    for (const Vec3f& p : points) {
        // The huge search radius makes sure a surface point is found. The height is signed, so a
        // point below the surface gives a negative value and fails the clearance check.
        const SurfacePoint surface = scalp.closestPoint(p, 1e9f);
        out.push_back(dot(p - surface.position, normalized(surface.normal)));
    }
    return out;
}

void expectLengthsKept(const std::vector<Vec3f>& before, const std::vector<Vec3f>& after) {
    // A fatal assertion leaves this helper only, not the calling test, but it does keep the loop
    // below from reading past a shorter result.
    ASSERT_EQ(after.size(), before.size());
    const auto was = segmentLengths(before);
    const auto is = segmentLengths(after);
    // Entry 0 is the zero before the first point, so the segments start at 1.
    for (std::size_t i = 1; i < is.size(); ++i)
        EXPECT_NEAR(is[i], was[i], 1e-5f) << i;
}

TEST(keepOffScalp, APolylineThroughAFloorClearsItKeepingItsLengths) {
    const ScalpMesh floor({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, {{0, 1, 2}, {0, 2, 3}});
    // Points 1 and 2 lie below the floor, and point 3 sits at just the clearance. The first point
    // is already clear at 0.2 and must not move.
    const std::vector<Vec3f> dipping{
        {0, 0, 0.2f}, {0.3f, 0, -0.1f}, {0.6f, 0, -0.3f}, {0.9f, 0, 0.05f}, {1.2f, 0, 0.4f}};
    const float clearance = 0.05f;
    const auto lifted = keepOffScalp(dipping, floor, clearance);
    expectLengthsKept(dipping, lifted);
    for (const float h : heights(lifted, floor))
        EXPECT_GE(h, clearance - 1e-5f);
    EXPECT_EQ(lifted[0], dipping[0]);
}

TEST(keepOffScalp, APolylineThroughTheSphereIsLiftedOutOfIt) {
    const auto sphere = brushtest::unitSphere();
    // The line runs at z = 0.9 from x = -1.2 to 1.2. It enters the unit sphere where x is within
    // about 0.43 of zero, so the points at -0.3, 0 and 0.3 start inside.
    std::vector<Vec3f> through;
    for (int i = 0; i <= 8; ++i)
        through.push_back({-1.2f + 0.3f * static_cast<float>(i), 0.05f, 0.9f});
    const float clearance = 0.05f;
    const auto lifted = keepOffScalp(through, *sphere, clearance);
    expectLengthsKept(through, lifted);
    // Two corrections on a faceted sphere may stop a little short of the clearance.
    for (const float h : heights(lifted, *sphere))
        EXPECT_GE(h, 0.9f * clearance);
}

TEST(keepOffScalp, AHighPolylineStaysAndShortOnesPass) {
    const auto sphere = brushtest::unitSphere();
    // The lowest point is 0.5 above the sphere, well over the clearance of 0.1.
    const std::vector<Vec3f> high{{0, 0, 1.5f}, {0, 0, 2.0f}, {0.3f, 0, 2.3f}};
    const auto kept = keepOffScalp(high, *sphere, 0.1f);
    for (std::size_t i = 0; i < high.size(); ++i) {
        EXPECT_NEAR(kept[i].x, high[i].x, 1e-5f);
        EXPECT_NEAR(kept[i].z, high[i].z, 1e-5f);
    }
    // This point is at the sphere's centre, yet one point has no segment to turn and is returned
    // unchanged.
    const std::vector<Vec3f> single{{0, 0, 0}};
    EXPECT_EQ(keepOffScalp(single, *sphere, 0.1f), single);
    EXPECT_EQ(keepOffScalp(high, ScalpMesh(), 0.1f), high);
}

} // namespace
} // namespace velloran
