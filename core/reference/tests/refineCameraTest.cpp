/*
 * Tests the camera refinement from starts whose answer is known, because the point pairs come from
 * a synthetic camera. perturbed moves that camera away with stepCamera, the same update that the
 * first test pins down, and refineCamera has to bring it back. The reported cost is compared with
 * sumOfSquares of the problem's residuals at the returned camera, so the two cannot drift apart.
 */
#include "reference/refineCamera.h"

#include "reference/sumOfSquares.h"

#include "syntheticCamera.h"

#include <gtest/gtest.h>

#include <array>

namespace velloran {
namespace {

using testkit::largestDifference;
using testkit::problemOf;

PinholeCamera perturbed(const PinholeCamera& camera, double focalPx) {
    // Three rotation entries, three translation entries and the change of the log focal length.
    // The last is unused here, since the focal length is held and then set directly.
    const std::array<double, 7> step = {0.02, -0.01, 0.015, 0.1, -0.05, 0.2, 0.0};
    PinholeCamera moved = stepCamera(camera, step, true);
    moved.focalPx = focalPx;
    return moved;
}

TEST(refineCamera, StepsRotateOnTheLeftAndScaleTheFocalLength) {
    const testkit::SyntheticScene scene = testkit::obliqueScene();
    // Turns by 0.5 about z, shifts by (1, 2, 3) and multiplies the focal length by exp(0.25),
    // about 1.284.
    const std::array<double, 7> step = {0.0, 0.0, 0.5, 1.0, 2.0, 3.0, 0.25};
    const PinholeCamera free = stepCamera(scene.camera, step, false);
    const PinholeCamera fixed = stepCamera(scene.camera, step, true);
    // A turn about the camera's own z axis keeps its viewing direction.
    EXPECT_LT(length(row(free.rotation, 2) - row(scene.camera.rotation, 2)), 1e-15);
    // The shift is added as it stands, not turned by the rotation step.
    EXPECT_EQ(free.translation, (scene.camera.translation + Vec3d{1, 2, 3}));
    EXPECT_DOUBLE_EQ(free.focalPx, testkit::trueFocal * std::exp(0.25));
    // With the focal length fixed the seventh entry is ignored, while the pose moves exactly as in
    // the free case.
    EXPECT_EQ(fixed.focalPx, testkit::trueFocal);
    EXPECT_EQ(fixed.rotation, free.rotation);
}

TEST(refineCamera, ALimitOfZeroReturnsTheStartAndItsCost) {
    const testkit::SyntheticScene scene = testkit::obliqueScene();
    const ResectionProblem problem = problemOf(scene, 70000);
    const PinholeCamera start = perturbed(scene.camera, 2500);
    // A negative limit must act like 0: no step is taken, yet the cost is still written over the
    // -1.
    for (const int limit : {0, -3}) {
        double cost = -1.0;
        const PinholeCamera same = refineCamera(problem, start, false, limit, cost);
        EXPECT_EQ(same.rotation, start.rotation);
        EXPECT_EQ(same.translation, start.translation);
        EXPECT_EQ(same.focalPx, start.focalPx);
        EXPECT_EQ(cost, sumOfSquares(problem.residuals(start)));
        // Shows that the start is far from optimal, so an unchanged camera really comes from the
        // limit.
        EXPECT_GT(cost, 1.0);
    }
}

TEST(refineCamera, AnExactStartComesBackUnchanged) {
    const testkit::SyntheticScene scene = testkit::axisAlignedScene();
    const ResectionProblem problem = problemOf(scene, 70000);
    // The exact comparisons below rest on this: from a cost of exactly 0 no step can improve, so
    // even 50 allowed steps must leave each bit of the camera alone.
    ASSERT_EQ(sumOfSquares(problem.residuals(scene.camera)), 0.0);
    for (const bool fixedFocal : {false, true}) {
        double cost = -1.0;
        const PinholeCamera same = refineCamera(problem, scene.camera, fixedFocal, 50, cost);
        EXPECT_EQ(same.rotation, scene.camera.rotation);
        EXPECT_EQ(same.translation, scene.camera.translation);
        EXPECT_EQ(same.focalPx, scene.camera.focalPx);
        EXPECT_EQ(cost, 0.0);
    }
}

TEST(refineCamera, ConvergesFromANearbyStart) {
    const testkit::SyntheticScene scene = testkit::obliqueScene();
    const ResectionProblem problem = problemOf(scene, 70000);
    struct Case {
        bool fixedFocal;
        double startFocal;
    };
    // A free focal length from a wrong start, one held at the true value and one held at a wrong
    // value. The first two can reach the true camera, the third cannot.
    for (const Case& c : {Case{false, 2600}, Case{true, testkit::trueFocal}, Case{true, 2600}}) {
        const PinholeCamera start = perturbed(scene.camera, c.startFocal);
        double cost = -1.0;
        const PinholeCamera refined = refineCamera(problem, start, c.fixedFocal, 200, cost);
        // Exact equality: the cost must belong to the returned camera, not to an earlier or
        // rejected step.
        EXPECT_EQ(cost, sumOfSquares(problem.residuals(refined))) << c.fixedFocal;
        if (c.fixedFocal) {
            EXPECT_EQ(refined.focalPx, c.startFocal);
        } else {
            EXPECT_NEAR(refined.focalPx, testkit::trueFocal, 1e-6);
        }
        if (c.startFocal == testkit::trueFocal || !c.fixedFocal) {
            EXPECT_LT(cost, 1e-12) << c.fixedFocal;
            EXPECT_LT(largestDifference(refined.rotation, scene.camera.rotation), 1e-9);
        } else {
            // The wrong focal length held fixed leaves an error, lower than the start's.
            EXPECT_GT(cost, 1.0);
            EXPECT_LT(cost, sumOfSquares(problem.residuals(start)));
        }
    }
}

} // namespace
} // namespace velloran
