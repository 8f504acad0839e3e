/*
 * Checks the two steps that give a card rounded normals. meanRootNormal averages the scalp normals
 * under a group's roots, and volumeNormalAt leans such a normal away from the spine direction at
 * one point. Both have a way out when there is nothing to average or no direction to lean from.
 */
#include "cards/volumeNormals.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(VolumeNormals, MeanRootNormalOverRootsOnTheScalp) {
    // Two faces: +y and +x.
    const ScalpMesh scalp({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}},
                          {{0, 1, 2}, {0, 3, 4}});
    StrandSet strands;
    // The mesh has triangles 0 and 1 only, so the roots on -1 and 7 are off the scalp and must be
    // left out of the mean.
    for (StrandRoot root : {StrandRoot{0, 0.2f, 0.2f}, StrandRoot{1, 0.2f, 0.2f},
                            StrandRoot{-1, 0, 0}, StrandRoot{7, 0, 0}})
        strands.addStrand(strands.strandCount(), {{0, 0, 0}, {0, 1, 0}}, {}, root);
    const Vec3f fallback{0, 0, 1};
    const Vec3f both = meanRootNormal(strands, {0, 1, 2, 3}, scalp, fallback);
    // The expected normals are asked of the mesh at the same barycentric position, so the test
    // holds however the mesh blends normals at the shared vertex.
    const Vec3f first = scalp.normalAt({0, 0.2f, 0.2f});
    const Vec3f second = scalp.normalAt({1, 0.2f, 0.2f});
    EXPECT_TRUE(vec3Near(both, normalized(first + second), 1e-6f));
    EXPECT_TRUE(vec3Near(meanRootNormal(strands, {2, 3}, scalp, fallback), fallback, 0.0f))
        << "roots off the scalp";
    EXPECT_TRUE(vec3Near(meanRootNormal(strands, {}, scalp, fallback), fallback, 0.0f));
}

TEST(VolumeNormals, LeanHalfwayOffTheSpine) {
    const std::vector<Vec3f> points{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    const Vec3f r = normalized({1, 1, 0});
    // Half the along-spine part removed: (0.707, 0.354, 0), normalised.
    for (std::size_t i : {0u, 1u, 2u})
        EXPECT_TRUE(vec3Near(volumeNormalAt(r, points, i), normalized({1.0f, 0.5f, 0.0f}), 1e-6f))
            << i;
    // A root normal along the spine keeps half of itself.
    EXPECT_TRUE(vec3Near(volumeNormalAt({0, 1, 0}, points, 1), {0, 1, 0}, 1e-6f));
    // Nothing of it left: the root normal itself.
    const Vec3f zero{};
    EXPECT_TRUE(vec3Near(volumeNormalAt(zero, points, 1), zero, 0.0f));
    const std::vector<Vec3f> one{{1, 1, 1}};
    EXPECT_TRUE(vec3Near(volumeNormalAt(r, one, 0), r, 1e-6f)) << "no direction along one point";
}

} // namespace
} // namespace velloran
