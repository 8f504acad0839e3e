/*
 * Checks that blendSpots moves each root between its even and its random spot by the share t, and
 * that the result is again a location on the mesh.
 */
#include "operators/scatter/blendSpots.h"
#include "mesh/ScalpMesh.h"
#include "scatterFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(blendSpots, MovesEachRootAlongTheLineOfItsTwoSpotsOnTheSurface) {
    const auto mesh = optest::flatScalp(4, 4.0f);
    const std::vector<StrandRoot> even{mesh->closestPoint({1.0f, 1.0f, 0.0f}, 1.0f).location};
    const std::vector<StrandRoot> random{mesh->closestPoint({2.0f, 1.5f, 0.0f}, 1.0f).location};
    // At the ends the given roots must come back exactly, not merely close.
    EXPECT_EQ(blendSpots(even, random, *mesh, 0.0f), even);
    EXPECT_EQ(blendSpots(even, random, *mesh, 1.0f), random);
    struct Case {
        float t;
        Vec3f expected;
    };
    // From (1, 1) to (2, 1.5), t = 0.5 gives (1.5, 1.25). A t of 2 is not clamped and runs past
    // the second spot to (3, 2).
    for (const Case& c : {Case{0.5f, {1.5f, 1.25f, 0.0f}}, Case{2.0f, {3.0f, 2.0f, 0.0f}},
                          Case{0.25f, {1.25f, 1.125f, 0.0f}}}) {
        const std::vector<StrandRoot> blended = blendSpots(even, random, *mesh, c.t);
        ASSERT_EQ(blended.size(), 1u);
        const Vec3f p = mesh->positionAt(blended[0]);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.t;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.t;
        EXPECT_EQ(p.z, 0.0f);
    }
}

} // namespace
} // namespace velloran
