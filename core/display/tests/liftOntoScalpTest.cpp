/*
 * Checks the lifted point and the optional normal output, on a square scalp and on scalps without
 * a surface.
 */
#include "display/liftOntoScalp.h"

#include "displayFixtures.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(LiftOntoScalp, ClosestPointMovedAlongItsUnitNormal) {
    const auto scalp = test::squareScalp();
    // A value no unit normal can have, so an overwritten normal is told from an untouched one.
    Vec3f normal{9, 9, 9};
    // The point lies below the surface, yet the lift goes to +0.25: the direction is the surface
    // normal's, not the point's side.
    const Vec3f lifted = liftOntoScalp(*scalp, 0.25f, {0.5f, -3.0f, 0.25f}, &normal);
    EXPECT_NEAR(lifted.x, 0.5f, 1e-6f);
    EXPECT_NEAR(lifted.y, 0.25f, 1e-6f);
    EXPECT_NEAR(lifted.z, 0.25f, 1e-6f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(liftOntoScalp(*scalp, 0.0f, {2.0f, 1.0f, 0.5f}).x, 1.0f, 1e-6f);
}

TEST(LiftOntoScalp, AnEmptyScalpGivesThePointAndLeavesTheNormal) {
    const ScalpMesh empty;
    Vec3f normal{9, 8, 7};
    const Vec3f lifted = liftOntoScalp(empty, 0.25f, {1, 2, 3}, &normal);
    EXPECT_EQ(lifted.x, 1.0f);
    EXPECT_EQ(lifted.y, 2.0f);
    EXPECT_EQ(lifted.z, 3.0f);
    EXPECT_EQ(normal.x, 9.0f);
    EXPECT_EQ(normal.z, 7.0f);
    // Points without triangles have no closest point either.
    const ScalpMesh loose({{0, 0, 0}, {1, 0, 0}}, {});
    EXPECT_EQ(liftOntoScalp(loose, 0.25f, {5, 5, 5}, &normal).y, 5.0f);
    EXPECT_EQ(normal.y, 8.0f);
}

} // namespace
} // namespace velloran
