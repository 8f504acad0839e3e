/*
 * Checks how positions are read for locations on a refined mesh. When the mesh's cage and
 * refinement record fit a plan, a refined location is first taken back to the cage and read from
 * the cage's rest pose. Otherwise the mesh is read directly, and whatever cannot be located yields
 * the caller's fallback.
 */
#include "mesh/SubdividedSurface.h"

#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"
#include "mesh/subdivideScalp.h"
#include "mesh/tests/cageFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(SubdividedSurface, ReadsRefinedLocationsOnTheCageRestPose) {
    auto cage = std::make_shared<ScalpMesh>(testkit::quadGrid(2, 1));
    std::vector<Vec3f> rest = cage->points();
    // Lifting the rest pose to z = 5 makes a read of the rest points easy to tell from a read of
    // the fallback.
    for (Vec3f& p : rest)
        p.z = 5.0f;
    cage->setRestPoints(rest);
    const std::shared_ptr<const ScalpMesh> refined = subdivideScalp(cage, 2);
    // A raw pointer carries no ownership, so refined is held until the test ends.
    const SubdividedSurface surface(refined.get());
    // Asserted, because the plan is dereferenced below.
    ASSERT_TRUE(surface.plan);
    EXPECT_EQ(surface.cage, cage);

    const Vec3f fallback{-9, -9, -9};
    const StrandRoot onRefined{7, 0.25f, 0.25f};
    const StrandRoot onCage = surface.plan->baseLocation(onRefined);
    EXPECT_EQ(surface.positionAt(onRefined, fallback), cage->restPositionAt(onCage, fallback));
    EXPECT_EQ(surface.positionAt(onRefined, fallback).z, 5.0f);
    const int32_t past = static_cast<int32_t>(refined->triangles().size());
    for (const StrandRoot& off : {StrandRoot{-1, 0, 0}, StrandRoot{past, 0, 0}})
        EXPECT_EQ(surface.positionAt(off, fallback), fallback) << off.face;
    // Face 4 exists on the refined mesh, as face 7 does, yet the fallback comes back:
    // positionOnMesh does not take refined faces here.
    EXPECT_EQ(surface.positionOnMesh({4, 0, 0}, fallback), fallback);
}

TEST(SubdividedSurface, WithoutAMatchingPlanReadsTheMeshItself) {
    const ScalpMesh grid = testkit::quadGrid(2, 1);
    const SubdividedSurface plain(&grid);
    EXPECT_FALSE(plain.plan);
    EXPECT_FALSE(plain.cage);
    const Vec3f fallback{1, 2, 3};
    // Without rest points the mesh's own rest position is the fallback.
    EXPECT_EQ(plain.positionAt({0, 0.5f, 0.5f}, fallback), fallback);
    EXPECT_EQ(plain.positionOnMesh({0, 0.5f, 0.5f}, fallback), grid.positionAt({0, 0.5f, 0.5f}));

    // A refinement record the cage's plan does not produce.
    const auto cage = std::make_shared<const ScalpMesh>(testkit::quadGrid(2, 1));
    // Built by the same call as its cage, so none of its triangles is split, whatever its record
    // says.
    ScalpMesh fake = testkit::quadGrid(2, 1);
    fake.setRefinement(1, 2, "");
    fake.setCage(cage);
    EXPECT_FALSE(SubdividedSurface(&fake).plan);
    // A null mesh is accepted: it has no plan, and reads return the fallback.
    EXPECT_FALSE(SubdividedSurface(nullptr).plan);
    EXPECT_EQ(SubdividedSurface(nullptr).positionAt({0, 0, 0}, fallback), fallback);
}

} // namespace
} // namespace velloran
