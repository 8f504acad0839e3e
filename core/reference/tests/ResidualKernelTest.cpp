/*
 * Holds ResidualKernel to exact equality with ResectionProblem::residuals, over several pair
 * counts and two cameras. A change to the arithmetic of either one that alters rounding breaks
 * this test.
 */
#include "reference/detail/ResidualKernel.h"

#include "reference/cameraConversions.h"

#include "syntheticCamera.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(ResidualKernel, GivesTheBitsOfTheProblemsResiduals) {
    const testkit::SyntheticScene scene = testkit::obliqueScene(9);
    PinholeCamera moved = scene.camera;
    moved.rotation = multiply(rotationFromEuler(3, -2, 40), moved.rotation);
    moved.translation = moved.translation + Vec3d{0.3, -0.2, -5.5}; // some points behind
    // The counts cover the empty problem as well as odd and even sizes; none may exceed the
    // scene's 9 pairs.
    for (const std::size_t count : {0u, 1u, 2u, 7u, 9u}) {
        ResectionProblem problem;
        problem.pairs.assign(scene.pairs.begin(),
                             scene.pairs.begin() + static_cast<std::ptrdiff_t>(count));
        problem.centerX = 2000;
        problem.centerY = 1500;
        problem.behindPenalty = 123;
        detail::ResidualKernel kernel(problem);
        ASSERT_EQ(kernel.residualCount(), 2 * count);
        for (const PinholeCamera& camera : {scene.camera, moved}) {
            // The caller sizes the buffer to residualCount. Prefilling with -1 exposes an entry
            // the kernel fails to write.
            std::vector<double> fast(2 * count, -1.0);
            kernel.residuals(camera, fast);
            EXPECT_EQ(fast, problem.residuals(camera)) << count;
        }
    }
}

} // namespace
} // namespace velloran
