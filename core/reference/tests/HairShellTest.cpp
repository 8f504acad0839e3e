/*
 * Checks that a point is shifted by the origin and scaled by the voxel size to find its voxel,
 * with lower faces inside and upper faces outside.
 */
#include "reference/HairShell.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(HairShell, ContainsReadsTheVoxelOfThePoint) {
    HairShell shell;
    shell.origin = {-1.0f, 0.0f, 0.0f};
    shell.voxelSize = 0.5f;
    shell.countX = 4;
    shell.countY = 2;
    shell.countZ = 1;
    shell.occupied.assign(8, 0);
    shell.occupied[3 + 4 * 1] = 1; // voxel (3, 1, 0)
    // (0.75 + 1) / 0.5 = 3.5 and 0.75 / 0.5 = 1.5 fall in voxel (3, 1, 0).
    EXPECT_TRUE(shell.contains({0.75f, 0.75f, 0.25f}));
    EXPECT_TRUE(shell.contains({0.5f, 0.5f, 0.0f}));
    EXPECT_FALSE(shell.contains({0.25f, 0.75f, 0.25f}));
    EXPECT_FALSE(shell.contains({1.0f, 0.75f, 0.25f})); // the far face is outside
    EXPECT_FALSE(shell.contains({0.75f, 0.75f, 0.5f}));
    EXPECT_FALSE(shell.contains({0.75f, -0.01f, 0.25f}));
    EXPECT_FALSE(HairShell{}.contains({0.0f, 0.0f, 0.0f}));
}

} // namespace
} // namespace velloran
