/*
 * Lays a small hair grid over the flat plane z = 0 and checks the floor distance of each cell,
 * then the collider that pushes points out of the same plane. On this plane the expected distance
 * is simply a point's z. A null scalp or a zero diagonal gives an empty floor or collider, not an
 * error.
 */
#include "simulation/HairFloor.h"

#include "mesh/MeshDistanceField.h"
#include "mesh/RestPoseCollision.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// The plane z = 0 from -10 to 10, normal +z.
std::shared_ptr<const ScalpMesh> floorPlane() {
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

TEST(HairFloor, APointIsBelowTheFloorUnderTheThresholdOrOutsideTheBlocks) {
    const auto scalp = floorPlane();
    HairGrid grid;
    grid.cellSize = 0.25;
    const std::vector<HairSample> samples = {{{0.3f, 0.3f, 0.1f}, 1.0f, 0.0f}};
    ASSERT_TRUE(layHairGrid(samples, 2, 0, grid));
    // 28.28 is the diagonal of the 20 by 20 plane, 20 * sqrt(2).
    const std::vector<FloorCell> floor = sampleFloor(grid, scalp.get(), 28.28, 8.0);
    ASSERT_EQ(floor.size(), grid.cellCount());
    for (uint64_t cell = 0; cell < grid.cellCount(); ++cell) {
        const std::array<int64_t, 3> c = grid.cellCoords(static_cast<int64_t>(cell));
        const Vec3f p = grid.cellPosition(c[0], c[1], c[2]);
        ASSERT_TRUE(floor[cell].valid) << cell;
        EXPECT_NEAR(floor[cell].distance, p.z, 1e-5f) << cell;
    }
    // 4.0 is one over the cell size of 0.25 and 0.1 is the threshold: z = 0.05 is below it, 0.2 is
    // not. Where the grid has no floor value the answer is also true, even 40 above the plane.
    EXPECT_TRUE(grid.belowFloor(floor, 4.0, 0.1f, {0.3f, 0.3f, 0.05f}));
    EXPECT_FALSE(grid.belowFloor(floor, 4.0, 0.1f, {0.3f, 0.3f, 0.2f}));
    EXPECT_TRUE(grid.belowFloor(floor, 4.0, 0.1f, {0.3f, 0.3f, 40.0f})) << "outside the blocks";
    EXPECT_TRUE(grid.belowFloor(floor, 4.0, 0.1f, {0.3f, 3.3f, 0.2f})) << "an inactive corner";

    EXPECT_TRUE(sampleFloor(grid, nullptr, 28.28, 8.0).empty());
    EXPECT_TRUE(sampleFloor(grid, scalp.get(), 0.0, 8.0).empty());
    const std::vector<FloorCell> narrow = sampleFloor(grid, scalp.get(), 28.28, 0.5);
    std::size_t invalid = 0;
    for (const FloorCell& cell : narrow)
        invalid += cell.valid ? 0 : 1;
    EXPECT_GT(invalid, 0u) << "cells farther than the band have no floor";
}

TEST(HairFloor, TheColliderIsSizedFromTheScalpDiagonal) {
    const FloorCollider floor = makeFloorCollider(floorPlane(), 30.0f);
    // 30 / 2048 = 0.0146484375 and 30 / 8 = 3.75 are exact in binary, so these comparisons need no
    // tolerance.
    EXPECT_EQ(floor.near, 0.0146484375f);
    EXPECT_EQ(floor.far, 3.75f);
    EXPECT_EQ(floor.reach, 3.75f * 1.001f + 1e-6f);
    EXPECT_EQ(floor.lateralLimit, 0.25f);
    ASSERT_NE(floor.collider.field, nullptr) << "a scalp in its rest pose";
    EXPECT_EQ(floor.collider.field->cellSize, 0.125f);

    Vec3f below{1.0f, 1.0f, -0.5f};
    CollisionHint hint;
    // pushOut changes the point in place and returns whether it moved it; here z goes from -0.5 up
    // to the near distance.
    EXPECT_TRUE(floor.pushOut(below, hint));
    EXPECT_NEAR(below.z, floor.near, 1e-3f);
    Vec3f above{1.0f, 1.0f, 0.5f};
    EXPECT_FALSE(floor.pushOut(above, hint));

    for (const FloorCollider& empty :
         {makeFloorCollider(nullptr, 30.0f), makeFloorCollider(floorPlane(), 0.0f)}) {
        EXPECT_EQ(empty.collider.mesh, nullptr);
        EXPECT_EQ(empty.near, 0.0f);
        EXPECT_EQ(empty.reach, 0.0f);
    }
}

} // namespace
} // namespace velloran
