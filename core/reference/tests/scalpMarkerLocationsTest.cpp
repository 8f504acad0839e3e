/*
 * Checks the two ways to place a marker on the scalp, by casting a ray and by searching for the
 * nearest surface point. Both return whether they found a point and write it through a pointer,
 * which may be null for the nearest search.
 */
#include "reference/scalpMarkerLocations.h"

#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// The unit square in z = 0 as two triangles.
ScalpMesh twoTriangles() {
    return ScalpMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

// Starting values that a hit must replace, including the twin of 4 that becomes 0. Any write on a
// miss would show against them.
const MarkerPoint untouched{{-1, 0.0f, 0.0f}, {7, 8, 9}, 4};

TEST(scalpMarkerLocations, FindTheSurfacePointWithoutATwin) {
    const ScalpMesh scalp = twoTriangles();
    MarkerPoint hit = untouched;
    // The shared diagonal is x = y. (0.75, 0.25) lies below it, in face 0, and (0.25, 0.75) above
    // it, in face 1.
    ASSERT_TRUE(scalpRayLocation(scalp, {0.75f, 0.25f, 2.0f}, {0, 0, -1}, &hit));
    EXPECT_EQ(hit.location.face, 0);
    EXPECT_NEAR(hit.position.x, 0.75f, 1e-6f);
    EXPECT_NEAR(hit.position.y, 0.25f, 1e-6f);
    EXPECT_EQ(hit.position.z, 0.0f);
    EXPECT_EQ(hit.twin, 0);
    // The stored position must agree exactly with the one the mesh computes from the stored
    // location.
    EXPECT_EQ(scalp.positionAt(hit.location).x, hit.position.x);

    MarkerPoint nearest = untouched;
    ASSERT_TRUE(nearestScalpLocation(scalp, {0.25f, 0.75f, 3.0f}, &nearest));
    EXPECT_EQ(nearest.location.face, 1);
    EXPECT_NEAR(nearest.position.x, 0.25f, 1e-6f);
    EXPECT_NEAR(nearest.position.y, 0.75f, 1e-6f);
    EXPECT_EQ(nearest.twin, 0);
    // Far away still finds a point: the search has no distance limit.
    EXPECT_TRUE(nearestScalpLocation(scalp, {1e6f, 0, 0}, nullptr));
}

TEST(scalpMarkerLocations, MissesAndEmptyScalpsLeaveThePointAlone) {
    const ScalpMesh scalp = twoTriangles();
    const ScalpMesh empty;
    MarkerPoint point = untouched;
    EXPECT_FALSE(scalpRayLocation(scalp, {5, 5, 2}, {0, 0, -1}, &point));
    // A zero direction counts as a miss even though the origin is above the square.
    EXPECT_FALSE(scalpRayLocation(scalp, {0.5f, 0.5f, 2}, {0, 0, 0}, &point));
    EXPECT_FALSE(scalpRayLocation(empty, {0.5f, 0.5f, 2}, {0, 0, -1}, &point));
    EXPECT_FALSE(nearestScalpLocation(empty, {0.5f, 0.5f, 0}, &point));
    EXPECT_EQ(point, untouched);
}

} // namespace
} // namespace velloran
