/*
 * Checks the linear camera solve against synthetic scenes whose true camera is known. Point pairs
 * taken from a scene go into the solver, and the returned camera is compared with the one that
 * produced them. Pairs that no proper camera explains must make the solver return false, so each
 * damaged problem is a changed copy of a good one.
 */
#include "reference/linearCameraEstimate.h"

#include "syntheticCamera.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using testkit::largestDifference;
using testkit::problemOf;

TEST(linearCameraEstimate, ReproducesAnExactCamera) {
    for (const testkit::SyntheticScene& scene :
         {testkit::obliqueScene(), testkit::obliqueScene(6), testkit::axisAlignedScene()}) {
        PinholeCamera camera;
        ASSERT_TRUE(linearCameraEstimate(problemOf(scene), camera));
        EXPECT_NEAR(camera.focalPx, testkit::trueFocal, 1e-6);
        EXPECT_LT(largestDifference(camera.rotation, scene.camera.rotation), 1e-9);
        EXPECT_LT(length(camera.translation - scene.camera.translation), 1e-8);
        // Orthonormal rows alone would also admit a reflection with determinant -1, so the sign is
        // pinned here as well.
        EXPECT_NEAR(determinant(camera.rotation), 1.0, 1e-14);
    }
}

TEST(linearCameraEstimate, FailsOnDegenerateOrMirroredPairs) {
    const testkit::SyntheticScene scene = testkit::obliqueScene();
    ResectionProblem samePhotoPoint = problemOf(scene);
    // Every photo point collapses to one pixel while the mesh points stay distinct; the next
    // problem does the reverse.
    for (PointPair& pair : samePhotoPoint.pairs)
        pair = {100, 200, pair.meshPoint};
    ResectionProblem sameMeshPoint = problemOf(scene);
    for (PointPair& pair : sameMeshPoint.pairs)
        pair.meshPoint = {1, 2, 3};
    // The photo seen in a mirror: only a reflection projects it.
    ResectionProblem mirrored = problemOf(scene);
    for (PointPair& pair : mirrored.pairs)
        pair.imageX = testkit::photoWidth - pair.imageX;
    for (const ResectionProblem* problem : {&samePhotoPoint, &sameMeshPoint, &mirrored}) {
        PinholeCamera camera;
        EXPECT_FALSE(linearCameraEstimate(*problem, camera));
    }
}

TEST(linearCameraEstimate, PutsTheCentroidInFront) {
    // Photo points reflected through the centre come from the camera turned half about its
    // axis; the sign step picks the turn that keeps the points in front.
    const testkit::SyntheticScene scene = testkit::obliqueScene();
    ResectionProblem problem = problemOf(scene);
    // Flipping both axes is a half turn with determinant +1, which a rotation can absorb. Flipping
    // x alone, as in the mirrored case above, has determinant -1 and must fail.
    for (PointPair& pair : problem.pairs) {
        pair.imageX = testkit::photoWidth - pair.imageX;
        pair.imageY = testkit::photoHeight - pair.imageY;
    }
    PinholeCamera camera;
    ASSERT_TRUE(linearCameraEstimate(problem, camera));
    Vec3d centroid;
    for (const PointPair& pair : problem.pairs)
        centroid = centroid + pair.meshPoint / static_cast<double>(problem.pairs.size());
    EXPECT_GT((multiply(camera.rotation, centroid) + camera.translation).z, 0.0);
    EXPECT_TRUE(problem.allInFront(camera));
    EXPECT_NEAR(camera.focalPx, testkit::trueFocal, 1e-6);
}

} // namespace
} // namespace velloran
